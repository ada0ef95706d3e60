// dealright played headless for a million hands. Between hands, and now and
// then within an automatic deal (in the message before its cards, or at a
// random point of its cards and turns), the main menu is opened with F10 and
// its screens change the speed, the player types and the decks (not in the
// turns) and move money at the bank, all by keys. Most hands
// are played by automatic seats alone; now and then a manual seat bets with
// F5 and stands. After every hand the cards dealt are replayed from the shoe
// and each seat's money is followed from bet to upkeep. GAME OVER ends the
// program; it is started again and the count goes on.
//
//   dealright_soak [--short] [--hands=N] [--seed=N]
//
// The script is fed a hand at a time from the deal hook, so its length stays
// that of one hand whatever the number of hands.
#include "dealright/program.hpp"
#include "dealright/table/table.hpp"
#include "pc/headless/headless.hpp"
#include "pc/keys.hpp"
#include "pc/pc.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <thread>

namespace {

using namespace dealright;
namespace hk = pc::headless;
namespace k = pc::key;

#if defined(__SANITIZE_ADDRESS__)
#define DEALRIGHT_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DEALRIGHT_SOAK_ASAN 1
#endif
#endif
#ifdef DEALRIGHT_SOAK_ASAN
// The sanitizer runs some fifteen times slower, and its quarantine holds on
// to freed memory, so resident memory says nothing about leaks there (the
// leak check at exit does).
constexpr bool underSanitizer = true;
constexpr long shortHands = 5'000;
#else
constexpr bool underSanitizer = false;
constexpr long shortHands = 20'000;
#endif

constexpr long fullHands = 1'000'000;
// A hand takes well under a millisecond; a program that loops without ever
// asking for input never comes back to the deal hook.
constexpr auto stuckAfter = std::chrono::seconds(underSanitizer ? 120 : 30);
constexpr long rssMarginKb = 2048;
constexpr long faultLines = 20;
constexpr int noManual = 0;

// What the menu visit before a deal should have left; checked at its start.
struct Expected {
    uint8_t speed = 0;
    uint8_t decks = 0;
    bool reshuffle = false;
    std::array<PlayerType, seatCount + 1> types{};
};

struct Money {
    int16_t chips = 0, bet = 0, balance = 0;
};

struct Figures {
    long hands = 0;
    long runs = 0;
    long gameOvers = 0;
    long menuVisits = 0, visitsInDeal = 0, visitsCalledOff = 0;
    long speedChanges = 0, deckChanges = 0, typeChanges = 0, bankTransfers = 0, creditDenials = 0, otherScreens = 0;
    long shoeReshuffles = 0, deckReshuffles = 0;
    long seatsLeft = 0, seatsJoined = 0;
    long manualHands = 0, shortFills = 0, dealerNaturals = 0, freshStakes = 0;
    long faults = 0;
    // Automatic seats: dollars won and bet. The seats of one hand share the
    // dealer's cards, so a hand is one sample of the ratio.
    double results = 0, stakes = 0, sumSquares = 0, sumCross = 0, sumStakeSquares = 0;
    long rssAtTenth = 0;
};

struct Soak {
    long handLimit = 0;
    bool finished = false;
    std::mt19937_64 rng;
    Figures f;

    Expected expected;
    std::array<Money, seatCount + 1> base{};     // after upkeep and the bank
    std::array<Money, seatCount + 1> atStart{};  // at the deal's start
    std::array<Seat, seatCount + 1> settled{};   // right after settlement
    std::array<int, seatCount + 1> stake{};
    std::array<long, seatCount + 1> netAtBets{};
    int manualSeat = noManual;
    // A visit in the message before the cards of an automatic deal.
    bool visitInDeal = false;
    bool visitAnyPoint = false;
    Expected inDeal;
    int gateMickey = 1;

    // The shoe as the deal found it, and as settlement left it.
    std::array<int16_t, maxShoeCards> order{};
    int16_t startIndex = 0, lastIndex = 0;
    std::array<int16_t, maxShoeCards> orderAfter{};
    bool freshShoe = true;

    // The replayed hands.
    std::array<int, seatCount + 1> total{};
    std::array<bool, seatCount + 1> ace{}, twoCards{};
    bool dealerNatural = false;
};
Soak soak;

std::atomic<long> handsDone{0};
std::atomic<bool> soakOver{false};
uint64_t runSeed = 0;

void watchdog() {
    long seen = -1;
    auto since = std::chrono::steady_clock::now();
    while (!soakOver.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const long now = handsDone.load();
        if (now != seen) {
            seen = now;
            since = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - since > stuckAfter) {
            std::printf("  FAULT hand %ld: the program hangs (no hand finished in %lld s); seed %llu\nFAILED\n",
                        now + 1, static_cast<long long>(stuckAfter.count()), static_cast<unsigned long long>(runSeed));
            std::fflush(stdout);
            std::_Exit(1);
        }
    }
}

__attribute__((format(printf, 2, 3))) void fault(int seat, const char* format, ...) {
    if (++soak.f.faults > faultLines) return;
    std::printf("  FAULT hand %ld", soak.f.hands + 1);
    if (seat > 0) std::printf(" seat %d", seat);
    std::printf(": ");
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::printf("\n");
}

bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(soak.rng) < p; }
int pick(int lowest, int highest) { return std::uniform_int_distribution<int>(lowest, highest)(soak.rng); }

long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

long netOf(const Seat& seat) { return long{seat.balance} + seat.chips + seat.bet; }
Money moneyOf(const Seat& seat) { return Money{seat.chips, seat.bet, seat.balance}; }

// ------------------------------------------------------------------ the shoe
int rankOf(int16_t number) { return number % 13 + 1; }
int suitOf(int16_t number, int decks) { return number / (13 * decks) + 3; }

bool sameOrder(const std::array<int16_t, maxShoeCards>& a, const std::array<int16_t, maxShoeCards>& b) {
    return std::memcmp(a.data(), b.data(), sizeof(int16_t) * a.size()) == 0;
}

// The counts against the cards dealt since the shuffle, which are the shoe's
// entries 1..nextIndex-1.
void checkShoe(const char* when) {
    const TableState& t = table();
    const int d = t.deckCount;
    if (t.lastIndex != 52 * d - 1) fault(0, "%s: lastIndex %d with %d decks", when, t.lastIndex, d);
    if (t.nextIndex < 1 || t.nextIndex > t.lastIndex) {
        fault(0, "%s: nextIndex %d outside 1..%d", when, t.nextIndex, t.lastIndex);
        return;
    }
    int tens = 0, aces = 0;
    for (int i = 1; i < t.nextIndex; ++i) {
        const int rank = rankOf(t.order[i]);
        tens += rank >= 10;
        aces += rank == 1;
    }
    const int dealt = t.nextIndex - 1;
    if (t.tensDealt + t.nonTensDealt != dealt || t.tensDealt != tens || t.nonTensDealt != dealt - tens ||
        t.acesDealt != aces)
        fault(0, "%s: counts %d tens, %d non-tens, %d aces; the %d cards dealt hold %d, %d, %d", when, t.tensDealt,
              t.nonTensDealt, t.acesDealt, dealt, tens, dealt - tens, aces);
    if (t.acesDealt < 0 || t.acesDealt > 4 * d || t.tensDealt > 16 * d || t.nonTensDealt > 36 * d)
        fault(0, "%s: counts out of bounds", when);
}

// A new shoe holds every card of every deck once.
void checkNewShoe(const char* when) {
    const TableState& t = table();
    std::array<uint8_t, maxShoeCards> seen{};
    bool whole = t.lastIndex >= 51 && t.lastIndex < maxShoeCards;
    for (int i = 0; whole && i <= t.lastIndex; ++i) {
        const int16_t n = t.order[i];
        whole = n >= 0 && n <= t.lastIndex && seen[n]++ == 0;
    }
    if (!whole) fault(0, "%s: the new shoe is not every card once", when);
}

void snapshotShoe() {
    const TableState& t = table();
    soak.order = t.order;
    soak.startIndex = t.nextIndex;
    soak.lastIndex = t.lastIndex;
}

// ---------------------------------------------------------------- the script
void gate() {
    // A pointer twitch is taken at once but holds the next event back until
    // the program reads the mouse, which only the key reader and the timed
    // boxes do: so the next key reaches the manual seat's turn and not a
    // card animation's look for F10.
    hk::mouse(0, static_cast<int16_t>(soak.gateMickey), 0);
    soak.gateMickey = -soak.gateMickey;
}

void digit(int d) { hk::key(pc::key::forChar(static_cast<uint8_t>('0' + d))); }

// To a main-menu topic by its digit or by the arrows from where it stands.
void goToTopic(int& current, int topic) {
    if (chance(0.7)) {
        digit(topic);
    } else {
        const int down = (topic - current + 9) % 9;
        if (topic == 1 && chance(0.5)) {
            hk::key(k::Home);
        } else if (topic == 9 && chance(0.5)) {
            hk::key(k::End);
        } else if (down <= 4) {
            for (int i = 0; i < down; ++i) hk::key(k::Down);
        } else {
            for (int i = 0; i < 9 - down; ++i) hk::key(k::Up);
        }
        hk::key(k::Enter);
    }
    current = topic;
}

// A row of digits: a digit at once, or arrows and Enter, or arrows and Esc.
// The new value, or the old one after Esc; `confirmed` tells which.
int chooseDigit(int value, int highest, bool& confirmed) {
    if (chance(0.5)) {
        const int d = pick(1, highest);
        digit(d);
        confirmed = true;
        return d;
    }
    int selected = value;
    for (int moves = pick(0, 5); moves > 0; --moves) {
        if (chance(0.5)) {
            hk::key(k::Left);
            selected = selected == 1 ? highest : selected - 1;
        } else {
            hk::key(k::Right);
            selected = selected == highest ? 1 : selected + 1;
        }
    }
    confirmed = chance(0.85);
    hk::key(confirmed ? k::Enter : k::Esc);
    return confirmed ? selected : value;
}

std::array<PlayerType, seatCount + 1> randomTypes() {
    std::array<PlayerType, seatCount + 1> types{};
    if (chance(0.2)) {
        // One seat alone, which is how a game comes to its end.
        for (int s = 1; s <= seatCount; ++s) types[s] = PlayerType::None;
        types[pick(1, seatCount)] = chance(0.7) ? PlayerType::Auto : PlayerType::Man;
        return types;
    }
    for (int s = 1; s <= seatCount; ++s) types[s] = chance(0.85) ? PlayerType::Auto : PlayerType::None;
    if (chance(0.2)) types[pick(1, seatCount)] = PlayerType::Man;
    bool anyPlayer = false;
    for (int s = 1; s <= seatCount; ++s) anyPlayer = anyPlayer || types[s] != PlayerType::None;
    if (!anyPlayer) types[pick(1, seatCount)] = PlayerType::Auto;
    return types;
}

// The seat columns of the player types and bank screens: Left goes to the
// next seat number, Right to the one before.
void moveToSeat(int& current, int seat) {
    const int lefts = (seat - current + seatCount) % seatCount;
    if (lefts <= 2) {
        for (int i = 0; i < lefts; ++i) hk::key(k::Left);
    } else {
        for (int i = 0; i < seatCount - lefts; ++i) hk::key(k::Right);
    }
    current = seat;
}

void playerTypesScreen(Expected& e, std::array<uint8_t, seatCount + 1>& emptyNow, bool inGame) {
    const auto target = randomTypes();
    int cursor = 1;
    std::array<int, seatCount> seats{1, 2, 3, 4};
    std::shuffle(seats.begin(), seats.end(), soak.rng);
    for (const int s : seats) {
        int type = static_cast<int>(e.types[s]);
        const int wanted = static_cast<int>(target[s]);
        if (type == wanted) continue;
        moveToSeat(cursor, s);
        const bool up = chance(0.5);
        while (type != wanted) {
            hk::key(up ? k::Up : k::Down);
            type = up ? (type == 1 ? 3 : type - 1) : (type == 3 ? 1 : type + 1);
        }
    }
    if (chance(0.1)) {
        hk::key(k::Esc);
    } else {
        hk::key(k::Enter);
        if (target != e.types) ++soak.f.typeChanges;
        e.types = target;
    }
    // Before the first deal the types take effect at once.
    if (!inGame)
        for (int s = 1; s <= seatCount; ++s) emptyNow[s] = e.types[s] == PlayerType::None;
}

// `betMayGo`: within the turns a bust takes the bet away, which the credit
// check counts, so only purchases allowed either way are made.
void bankScreen(std::array<uint8_t, seatCount + 1>& emptyNow, bool betMayGo) {
    int cursor = 1;
    for (int visits = pick(1, 3); visits > 0; --visits) {
        const int s = pick(1, seatCount);
        moveToSeat(cursor, s);
        Money& m = soak.base[s];
        const bool up = chance(0.5);
        for (int presses = pick(1, 6); presses > 0; --presses) {
            if (up) {
                hk::key(k::Up);
                if (m.chips > 10 && !emptyNow[s] && m.balance <= INT16_MAX - 10) {
                    m.chips = static_cast<int16_t>(m.chips - 10);
                    m.balance = static_cast<int16_t>(m.balance + 10);
                    ++soak.f.bankTransfers;
                }
            } else {
                const bool denied = m.bet + m.chips >= chipCap || m.balance < INT16_MIN + 10;
                if (denied && betMayGo) continue;
                hk::key(k::Down);
                if (denied) {
                    hk::key(k::Space);  // closes the message that credit is denied
                    ++soak.f.creditDenials;
                } else if (!emptyNow[s]) {
                    m.chips = static_cast<int16_t>(m.chips + 10);
                    m.balance = static_cast<int16_t>(m.balance - 10);
                    ++soak.f.bankTransfers;
                }
            }
        }
    }
    hk::key(chance(0.5) ? k::Esc : k::Enter);
}

// One visit to the main menu: F10 (in the game), one to three screens, PLAY.
// What it should leave behind. `anyPoint`: the visit may come at any point
// of the turns, where a reshuffle could not be told apart in the replay, so
// the decks screen is left out.
Expected planMenuVisit(bool inGame, bool anyPoint = false) {
    const TableState& t = table();
    Expected e;
    e.speed = t.playingSpeed;
    e.decks = t.deckCount;
    std::array<uint8_t, seatCount + 1> emptyNow{};
    for (int s = 1; s <= seatCount; ++s) {
        e.types[s] = pendingType(t.seats[s]);
        emptyNow[s] = t.seats[s].empty;
    }
    ++soak.f.menuVisits;
    if (inGame) hk::key(k::F10);
    int current = 7;
    for (int screens = pick(1, 3); screens > 0; --screens) {
        int roll = pick(1, 100);
        if (anyPoint && roll > 55 && roll <= 75) roll -= 40;
        bool confirmed = false;
        if (roll <= 25) {
            goToTopic(current, 3);
            const int speed = chooseDigit(e.speed, 9, confirmed);
            if (speed != e.speed) ++soak.f.speedChanges;
            e.speed = static_cast<uint8_t>(speed);
        } else if (roll <= 55) {
            goToTopic(current, 4);
            playerTypesScreen(e, emptyNow, inGame);
        } else if (roll <= 75) {
            goToTopic(current, 5);
            e.decks = static_cast<uint8_t>(chooseDigit(e.decks, 6, confirmed));
            if (confirmed) ++soak.f.deckChanges;
            e.reshuffle = e.reshuffle || (confirmed && inGame);
        } else if (roll <= 90) {
            goToTopic(current, 6);
            bankScreen(emptyNow, anyPoint);
        } else if (roll <= 94) {
            goToTopic(current, 8);
            const uint16_t moves[] = {k::Up, k::Down, k::Left, k::Right};
            for (int i = pick(0, 6); i > 0; --i) hk::key(moves[pick(0, 3)]);
            const uint16_t ends[] = {k::Esc, k::Enter, k::Space};
            hk::key(ends[pick(0, 2)]);
            ++soak.f.otherScreens;
        } else if (roll <= 96) {
            goToTopic(current, 1);
            hk::key(k::Space);
            ++soak.f.otherScreens;
        } else if (roll <= 98) {
            goToTopic(current, 2);
            for (int i = pick(0, 4); i > 0; --i) hk::key(chance(0.7) ? k::PgDn : k::PgUp);
            hk::key(chance(0.5) ? k::Esc : k::Enter);
            ++soak.f.otherScreens;
        } else {
            goToTopic(current, 9);
            hk::key(pc::key::forChar('N'));
            ++soak.f.otherScreens;
        }
    }
    goToTopic(current, 7);
    return e;
}

// -------------------------------------------------------------- the checks
void onDealStart() {
    TableState& t = table();
    const Expected& e = soak.expected;
    if (hk::eventsLeft() != 0) fault(0, "%zu script events left over from the last hand", hk::eventsLeft());
    if (t.playingSpeed != e.speed) fault(0, "speed %d, the menu set %d", t.playingSpeed, e.speed);
    if (t.deckCount != e.decks) fault(0, "%d decks, the menu set %d", t.deckCount, e.decks);

    const bool changed = !sameOrder(t.order, soak.orderAfter);
    if (soak.freshShoe || e.reshuffle) {
        if (!soak.freshShoe && !changed) fault(0, "no reshuffle after the decks screen");
        if (t.nextIndex != 1) fault(0, "a new shoe starts at %d", t.nextIndex);
        checkNewShoe("new shoe");
        if (!soak.freshShoe) ++soak.f.deckReshuffles;
    } else if (changed || t.nextIndex != soak.startIndex) {
        fault(0, "the shoe changed between hands");
    }
    soak.freshShoe = false;
    checkShoe("deal start");
    snapshotShoe();

    soak.manualSeat = noManual;
    for (int s = 1; s <= seatCount; ++s) {
        const Seat& seat = t.seats[s];
        if (pendingType(seat) != e.types[s])
            fault(s, "type %d, the menu set %d", static_cast<int>(pendingType(seat)), static_cast<int>(e.types[s]));
        if (seat.automatic != seat.pendingAutomatic || seat.empty != seat.pendingEmpty)
            fault(s, "the types did not take effect");
        Money want = soak.base[s];
        // A seat made a player again after the upkeep gets its stake now.
        if (!seat.empty && want.chips == 0 && want.bet == 0) {
            want.chips = startingChips;
            want.balance = -startingChips;
            ++soak.f.freshStakes;
        }
        const Money now = moneyOf(seat);
        if (now.chips != want.chips || now.bet != want.bet || now.balance != want.balance)
            fault(s, "money changed between hands: chips %d bet %d balance %d, expected %d %d %d", now.chips, now.bet,
                  now.balance, want.chips, want.bet, want.balance);
        soak.atStart[s] = now;
        if (!seat.empty && !seat.automatic) {
            if (soak.manualSeat != noManual) fault(s, "a second manual seat");
            soak.manualSeat = s;
        }
    }
    if (soak.manualSeat != noManual) {
        // F5 fills the bet; the fill places it itself unless it stops short,
        // then the Enter does. An Enter not needed there stands in the turn.
        hk::key(k::F5);
        gate();
        hk::key(k::Enter);
        ++soak.f.manualHands;
    }
}

void onBetsPlaced() {
    const TableState& t = table();
    for (int s = 1; s <= seatCount; ++s) {
        const Seat& seat = t.seats[s];
        const Money& before = soak.atStart[s];
        const long net = netOf(seat);
        soak.netAtBets[s] = net;
        soak.stake[s] = seat.empty ? 0 : seat.bet;
        if (net != long{before.balance} + before.chips + before.bet)
            fault(s, "money changed while betting: %ld", net - (long{before.balance} + before.chips + before.bet));
        if (seat.empty) {
            if (seat.bet != before.bet) fault(s, "an empty seat's bet changed");
            continue;
        }
        const int available = before.chips + before.bet;
        const int drawn = before.bet;
        const int lowest =
            seat.automatic ? std::max(std::min(10, available), drawn) : std::max(std::min(available, 1), drawn);
        const int highest = std::max(std::min<int>(seat.automatic ? 39 : t.house.betCap, available), drawn);
        if (seat.bet < lowest || seat.bet > highest || seat.chips < 0)
            fault(s, "bet %d with %d available and %d drawn (%s)", seat.bet, available, drawn,
                  seat.automatic ? "automatic" : "manual");
    }
    soak.visitInDeal = soak.visitAnyPoint = false;
    if (soak.manualSeat == noManual && chance(1.0 / 20)) {
        // Nobody bet by hand, so a message waits before the cards: the menu
        // there, or at a random point after it, changes the types within the
        // deal, for its upkeep to see.
        for (int s = 1; s <= seatCount; ++s) soak.base[s] = moneyOf(t.seats[s]);
        soak.visitAnyPoint = chance(0.5);
        if (soak.visitAnyPoint) hk::wait(pick(0, 8000 * t.playingSpeed));
        soak.inDeal = planMenuVisit(true, soak.visitAnyPoint);
        soak.visitInDeal = true;
    }
    if (soak.manualSeat != noManual) {
        // The fill placed the bet and left the gate and Enter for the turn,
        // or stopped short and the Enter placed it: the turn needs its own.
        const Seat& seat = t.seats[soak.manualSeat];
        if (hk::eventsLeft() == 0) {
            ++soak.f.shortFills;
            gate();
            hk::key(k::Enter);
        } else if (hk::eventsLeft() == 2) {
            if (seat.bet < t.house.betCap && seat.chips > 0)
                fault(soak.manualSeat, "F5 placed %d with %d chips left", seat.bet, seat.chips);
        } else {
            fault(soak.manualSeat, "the bet took %zu events", 3 - hk::eventsLeft());
        }
    }
}

// The cards of this deal in the order dealt, replayed against the hands.
void onBeforeSettlement() {
    const TableState& t = table();
    std::array<int16_t, 2 * maxShoeCards> cards{};
    int count = 0;
    if (soak.visitAnyPoint && hk::eventsLeft() != 0) {
        // No look for a key came after the wait: the visit is called off,
        // as its keys were chosen for the state before the deal.
        hk::clearScript();
        soak.visitInDeal = false;
        ++soak.f.visitsCalledOff;
    }
    if (soak.visitInDeal) {
        ++soak.f.visitsInDeal;
        const Expected& e = soak.inDeal;
        if (t.playingSpeed != e.speed || t.deckCount != e.decks)
            fault(0, "speed %d and %d decks, the menu in the deal set %d and %d", t.playingSpeed, t.deckCount, e.speed,
                  e.decks);
        for (int s = 1; s <= seatCount; ++s) {
            if (pendingType(t.seats[s]) != e.types[s]) fault(s, "the menu in the deal did not set the type");
            if (t.seats[s].chips != soak.base[s].chips || t.seats[s].balance != soak.base[s].balance)
                fault(s, "chips %d balance %d after the bank in the deal, expected %d %d", t.seats[s].chips,
                      t.seats[s].balance, soak.base[s].chips, soak.base[s].balance);
        }
    }
    if (soak.visitInDeal && soak.inDeal.reshuffle) {
        // The decks screen shuffled before the first card.
        if (sameOrder(t.order, soak.order)) fault(0, "no reshuffle after the decks screen in the deal");
        ++soak.f.deckReshuffles;
        checkNewShoe("reshuffle before the cards");
        for (int i = 1; i < t.nextIndex; ++i) cards[count++] = t.order[i];
    } else if (sameOrder(t.order, soak.order)) {
        if (t.nextIndex < soak.startIndex) fault(0, "nextIndex went back without a shuffle");
        for (int i = soak.startIndex; i < t.nextIndex; ++i) cards[count++] = t.order[i];
    } else {
        // The shoe ran out in the deal: its last card, then the new shoe's.
        ++soak.f.shoeReshuffles;
        checkNewShoe("reshuffle in the deal");
        for (int i = soak.startIndex; i <= soak.lastIndex; ++i) cards[count++] = soak.order[i];
        for (int i = 1; i < t.nextIndex; ++i) cards[count++] = t.order[i];
    }
    checkShoe("settlement");
    soak.orderAfter = t.order;
    soak.startIndex = t.nextIndex;

    const int decks = t.deckCount;
    int used = 0;
    bool ranOut = false;
    std::array<std::string, seatCount + 1> text;
    auto take = [&](int p) -> int16_t {
        if (used >= count) {
            ranOut = true;
            return 0;
        }
        const int16_t n = cards[used++];
        const int rank = rankOf(n);
        soak.total[p] += rank >= 10 ? 10 : rank;
        soak.ace[p] = soak.ace[p] || rank == 1;
        static constexpr const char* ranks[] = {"", "A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};
        text[p] += ranks[rank];
        text[p] += static_cast<char>(suitOf(n, decks));
        text[p] += ' ';
        if (text[p].size() > cardTextLength) text[p].resize(cardTextLength);
        return n;
    };
    auto sameCard = [&](int16_t n, const Card& card) {
        return card.rank == rankOf(n) && card.suit == suitOf(n, decks);
    };
    for (int p = 0; p <= seatCount; ++p) {
        soak.total[p] = 0;
        soak.ace[p] = false;
        soak.twoCards[p] = true;
    }
    for (int round = 0; round < 2; ++round)
        for (int s = 1; s <= seatCount; ++s) {
            if (t.seats[s].empty) continue;
            const int16_t n = take(s);
            if (!sameCard(n, round == 0 ? t.hands[s].firstCard : t.hands[s].secondCard))
                fault(s, "card %d of the deal is not the shoe's next", round + 1);
        }
    if (!sameCard(take(0), t.hands[0].firstCard)) fault(0, "the hole card is not the shoe's next");
    if (!sameCard(take(0), t.hands[0].secondCard)) fault(0, "the up card is not the shoe's next");
    const int upRank = t.hands[0].secondCard.rank;
    soak.dealerNatural = soak.total[0] == 11 && soak.ace[0];
    bool allBusted = true;
    if (soak.dealerNatural) {
        ++soak.f.dealerNaturals;
        allBusted = false;
    } else {
        for (int s = 1; s <= seatCount; ++s) {
            if (t.seats[s].empty) {
                allBusted = false;
                continue;
            }
            if (t.seats[s].automatic)
                while (!ranOut && soak.total[s] <= 21 && automaticDrawsFor(soak.total[s], soak.ace[s], upRank)) {
                    take(s);
                    soak.twoCards[s] = false;
                }
            allBusted = allBusted && soak.total[s] > 21;
        }
    }
    if (!soak.dealerNatural && !allBusted && soak.total[0] <= 16) {
        soak.twoCards[0] = false;
        // Hard 16 or less draws; a soft 17 by the house rules; any other soft hand of 17 up stands.
        auto dealerTakes = [&] {
            const int total = soak.total[0];
            if (total > 16) return false;
            if (!soak.ace[0] || total < 7 || total > 11) return true;
            return total == 7 && t.house.dealerHitsSoft17;
        };
        while (!ranOut && dealerTakes()) take(0);
    }
    if (ranOut || used != count) fault(0, "%d cards left the shoe, the hands took %d", count, used);

    for (int p = 0; p <= seatCount; ++p) {
        const HandState& hand = t.hands[p];
        if (p > 0 && t.seats[p].empty) {
            if (!historyCards(p, t.handSlot).empty()) fault(p, "an empty seat has cards in the history");
            continue;
        }
        if (hand.total != soak.total[p] || (hand.hasAce != 0) != soak.ace[p] ||
            (hand.twoCards != 0) != soak.twoCards[p])
            fault(p, "hand total %d ace %d two cards %d, the replay gives %d %d %d", hand.total, hand.hasAce,
                  hand.twoCards, soak.total[p], soak.ace[p], soak.twoCards[p]);
        if (historyCards(p, t.handSlot) != text[p])
            fault(p, "history \"%s\", dealt \"%s\"", historyCards(p, t.handSlot).c_str(), text[p].c_str());
        if (p == 0) continue;
        if (t.splitHands[p].total != 0 || t.doubled[p]) fault(p, "a split or a double nobody asked for");
        if ((t.busted[p] != 0) != (soak.total[p] > 21))
            fault(p, "busted flag %d with total %d", t.busted[p], soak.total[p]);
        const Seat& seat = t.seats[p];
        const int stakeLeft = soak.total[p] > 21 ? 0 : soak.stake[p];
        if (seat.bet != stakeLeft || netOf(seat) != soak.netAtBets[p] - (soak.stake[p] - stakeLeft))
            fault(p, "money changed in the turns: bet %d of %d", seat.bet, soak.stake[p]);
    }
}

void onAfterSettlement() {
    const TableState& t = table();
    const int d = soak.total[0] + (soak.ace[0] && soak.total[0] <= 11 ? 10 : 0);
    const bool dealerTwentyOneInTwo = d == 21 && soak.twoCards[0];
    double handResult = 0, handStake = 0;
    for (int s = 1; s <= seatCount; ++s) {
        const Seat& seat = t.seats[s];
        soak.settled[s] = seat;
        if (seat.empty) {
            if (historyChips(s, t.handSlot) != 0) fault(s, "an empty seat's chip count is not 0");
            continue;
        }
        const int stake = soak.stake[s];
        const int total = soak.total[s] + (soak.ace[s] && soak.total[s] <= 11 ? 10 : 0);
        long want = -stake;
        int betLeft = 0;
        if (total > 21) {
            want = -stake;
        } else if (total == 21 && soak.twoCards[s] && !dealerTwentyOneInTwo) {
            want = t.house.naturalNumerator * stake / t.house.naturalDenominator;
        } else if (total == d) {
            want = 0;
            betLeft = stake;
        } else if (d < total || d > 21) {
            want = stake;
        }
        const long result = netOf(seat) - soak.netAtBets[s];
        if (result != want || seat.bet != betLeft)
            fault(s, "settled %ld leaving a bet of %d; %d against the dealer's %d should give %ld and %d", result,
                  seat.bet, total, d, want, betLeft);
        if (historyChips(s, t.handSlot) != seat.chips)
            fault(s, "chip count %d, chips %d", historyChips(s, t.handSlot), seat.chips);
        if (seat.automatic) {
            handResult += static_cast<double>(result);
            handStake += stake;
        }
    }
    Figures& f = soak.f;
    f.results += handResult;
    f.stakes += handStake;
    f.sumSquares += handResult * handResult;
    f.sumCross += handResult * handStake;
    f.sumStakeSquares += handStake * handStake;
}

// The upkeep's four steps on what settlement left, in wide numbers so that
// an account that wrapped round would show. The program ends at the first
// seat that runs out and finds no seat left: the seats after it keep what
// settlement left them. `gameOver` tells whether the program ended.
void checkUpkeep(bool gameOver) {
    const TableState& t = table();
    std::array<uint8_t, seatCount + 1> pendingEmpty{};
    for (int s = 1; s <= seatCount; ++s) pendingEmpty[s] = soak.settled[s].pendingEmpty;
    bool ended = false;
    for (int s = 1; s <= seatCount; ++s) {
        const Seat& before = soak.settled[s];
        long chips = before.chips, bet = before.bet, balance = before.balance;
        uint8_t pendingAutomatic = before.pendingAutomatic;
        if (!ended) {
            if (pendingEmpty[s] && !before.empty) {
                if (chips != 0 || bet != 0) ++soak.f.seatsLeft;
                balance += chips + bet;
                chips = bet = 0;
            }
            if (before.empty && !pendingEmpty[s]) {
                ++soak.f.seatsJoined;
                chips = startingChips;
                balance = -startingChips;
            }
            if (chips == 0 && bet == 0) {
                pendingAutomatic = 0;
                pendingEmpty[s] = 1;
                ended = std::all_of(pendingEmpty.begin() + 1, pendingEmpty.end(), [](uint8_t e) { return e != 0; });
            }
            if (!ended && chips > chipCap) {
                balance += chips - chipCap;
                chips = chipCap;
            }
        }
        const Seat& seat = t.seats[s];
        if (seat.chips != chips || seat.bet != bet || seat.balance != balance || seat.pendingEmpty != pendingEmpty[s] ||
            seat.pendingAutomatic != pendingAutomatic)
            fault(s, "upkeep left chips %d bet %d balance %d, expected %ld %ld %ld", seat.chips, seat.bet, seat.balance,
                  chips, bet, balance);
    }
    if (ended != gameOver) fault(0, gameOver ? "GAME OVER with a seat left" : "no GAME OVER with every seat out");
}

// One more hand played, whether it ended in an upkeep or in GAME OVER; the
// memory is measured once a tenth of the hands are done.
void countHand() {
    ++soak.f.hands;
    handsDone.store(soak.f.hands);
    if (soak.f.rssAtTenth == 0 && soak.f.hands >= std::max(1L, soak.handLimit / 10)) soak.f.rssAtTenth = residentKb();
}

void onAfterUpkeep() {
    const TableState& t = table();
    checkUpkeep(false);
    for (int s = 1; s <= seatCount; ++s) soak.base[s] = moneyOf(t.seats[s]);
    countHand();
    if (soak.f.hands >= soak.handLimit) {
        soak.finished = true;
        pc::exitProgram(0);
    }
    // An event that changes nothing, taken by the closing message, keeps the
    // run counted as alive; then, now and then, the menu.
    hk::mouse(0);
    soak.expected.reshuffle = false;
    if (chance(1.0 / 25)) {
        soak.expected = planMenuVisit(true);
    } else {
        soak.expected.speed = t.playingSpeed;
        soak.expected.decks = t.deckCount;
        for (int s = 1; s <= seatCount; ++s) soak.expected.types[s] = pendingType(t.seats[s]);
    }
}

void onDealPoint(DealPoint point) {
    switch (point) {
    case DealPoint::DealStart: onDealStart(); break;
    case DealPoint::BetsPlaced: onBetsPlaced(); break;
    case DealPoint::BeforeSettlement: onBeforeSettlement(); break;
    case DealPoint::AfterSettlement: onAfterSettlement(); break;
    case DealPoint::AfterUpkeep: onAfterUpkeep(); break;
    }
}

// One run of the program from its start: the title box, a menu visit, PLAY.
// True when it ended at GAME OVER.
bool runOnce() {
    ++soak.f.runs;
    hk::install();
    hk::setMouse(true);
    resetTable();  // the start-up values the menu visit is planned on
    soak.freshShoe = true;
    soak.orderAfter = {};
    for (int s = 1; s <= seatCount; ++s) soak.base[s] = Money{startingChips, 0, -startingChips};
    hk::key(k::Enter);
    soak.expected = planMenuVisit(false);
    const hk::RunResult r = hk::run([] { runProgram(); });
    if (soak.finished) return false;
    if (!r.exited || r.exitCode != 0) {
        fault(0, "the run stopped: %s", r.exited ? "exit code not 0" : r.failure.c_str());
        return false;
    }
    // GAME OVER: the last hand's upkeep left no seat.
    checkUpkeep(true);
    countHand();
    ++soak.f.gameOvers;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    long hands = fullHands;
    uint64_t seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--short") {
            hands = shortHands;
        } else if (arg.rfind("--hands=", 0) == 0) {
            hands = std::atol(arg.c_str() + 8);
        } else if (arg.rfind("--seed=", 0) == 0) {
            seed = std::strtoull(arg.c_str() + 7, nullptr, 10);
        } else {
            std::fprintf(stderr, "usage: dealright_soak [--short] [--hands=N] [--seed=N]\n");
            return 2;
        }
    }
    if (hands < 1) hands = 1;
    std::printf("dealright soak: %ld hands, seed %llu\n", hands, static_cast<unsigned long long>(seed));
    std::fflush(stdout);

    soak.handLimit = hands;
    soak.rng.seed(seed);
    runSeed = seed;
    std::thread guard(watchdog);
    const long rssStart = residentKb();
    setDealHook(onDealPoint);
    const auto start = std::chrono::steady_clock::now();
    while (soak.f.hands < hands && !soak.finished) {
        const long faultsBefore = soak.f.faults;
        const bool gameOver = runOnce();
        if (!gameOver && !soak.finished) break;
        if (soak.f.faults > faultsBefore + faultLines) break;
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    setDealHook(nullptr);
    soakOver.store(true);
    guard.join();
    const long rssEnd = residentKb();

    const Figures& f = soak.f;
    const double perDollar = f.stakes > 0 ? f.results / f.stakes : 0;
    // The ratio's standard error over hands: the spread of result - R * stake.
    const double residual = f.sumSquares - 2 * perDollar * f.sumCross + perDollar * perDollar * f.sumStakeSquares;
    const double standardError = f.stakes > 0 ? std::sqrt(std::max(0.0, residual)) / f.stakes : 0;
    const long growth = rssEnd - f.rssAtTenth;
    std::printf("hands: %ld in %.1f s, %.0f hands/s, %ld program runs\n", f.hands, spent.count(),
                f.hands / std::max(spent.count(), 1e-9), f.runs);
    std::printf(
        "menu: %ld visits planned, %ld of them in a deal (%ld more called off); %ld speed changes, %ld deck choices, "
        "%ld player-type changes, %ld bank transfers, "
        "%ld credit denials, %ld other screens\n",
        f.menuVisits, f.visitsInDeal, f.visitsCalledOff, f.speedChanges, f.deckChanges, f.typeChanges, f.bankTransfers,
        f.creditDenials, f.otherScreens);
    std::printf(
        "game: %ld GAME OVERs, %ld hands with a manual seat (%ld F5 fills stopped short), %ld dealer naturals, "
        "%ld seats given a new stake\n",
        f.gameOvers, f.manualHands, f.shortFills, f.dealerNaturals, f.freshStakes);
    std::printf("upkeep: %ld seats left with their money, %ld joined\n", f.seatsLeft, f.seatsJoined);
    std::printf("shoe: %ld reshuffles when it ran out, %ld after a deck choice\n", f.shoeReshuffles, f.deckReshuffles);
    std::printf("memory: resident %ld kB at start, %ld kB at 10%%, %ld kB at the end (%+ld kB; margin %ld kB)\n",
                rssStart, f.rssAtTenth, rssEnd, growth, rssMarginKb);
    std::printf("automatic seats: %+.0f dollars on %.0f bet: %+.4f per dollar bet, standard error %.4f\n", f.results,
                f.stakes, perDollar, standardError);
    bool good = f.faults == 0 && f.hands >= hands;
    if (underSanitizer) {
        std::printf("memory: not judged under the address sanitizer\n");
    } else if (growth > rssMarginKb) {
        std::printf("FAULT: memory grew by %ld kB\n", growth);
        good = false;
    }
    if (f.hands < hands) std::printf("FAULT: stopped after %ld of %ld hands\n", f.hands, hands);
    std::printf("%s: %ld faults\n", good ? "ok" : "FAILED", f.faults);
    return good ? 0 : 1;
}
