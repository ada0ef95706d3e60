// The one record of the game: shoe, hands, seats, settings and the review
// history. Every layer reads and writes it directly through table().
#pragma once

#include "dealright/rules/house_rules.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dealright {

constexpr int seatCount = 4;        // seats 1..4; position 0 is the dealer
constexpr int historySlots = 100;   // review history, slots 1..100
constexpr int cardTextLength = 12;  // a history text is cut to this
constexpr int maxShoeCards = 52 * shippedRules.mostDecks;
constexpr int startingChips = 300;
constexpr int chipCap = 800;  // chips above this go to the balance after a deal

// A card on the table: rank 1..13 (ace 1, jack 11, queen 12, king 13) and
// suit 3..6, which is the CP437 glyph (hearts, diamonds, clubs, spades).
struct Card {
    uint8_t rank = 0;
    uint8_t suit = 0;
};

constexpr uint8_t cardRank(int16_t number) { return static_cast<uint8_t>(number % 13 + 1); }
// number div (13 x deckCount) + 3, by comparisons: a division per card dealt
// costs more than the rest of taking it.
constexpr uint8_t cardSuit(int16_t number, int deckCount) {
    const int suitSpan = 13 * deckCount;
    return static_cast<uint8_t>(3 + (number >= suitSpan) + (number >= 2 * suitSpan) + (number >= 3 * suitSpan));
}
constexpr int pointValue(uint8_t rank) { return rank >= 10 ? 10 : rank; }
constexpr bool isTen(uint8_t rank) { return rank >= 10; }
constexpr bool isRedSuit(uint8_t suit) { return suit < 5; }
// "A", "2".."10", "J", "Q", "K".
std::string_view rankText(uint8_t rank);
// The rank text followed by the suit glyph, at most 3 characters, kept in
// place: a card dealt costs no string of its own.
struct CardLabel {
    std::array<char, 3> chars{};
    uint8_t length = 0;
    std::string_view text() const { return {chars.data(), length}; }
    operator std::string_view() const { return text(); }
    bool operator==(std::string_view other) const { return text() == other; }
};
CardLabel cardLabel(Card card);

// A hand's cards as the review keeps them: the first four, as many as its
// text of 12 characters can show (a label and its blank take 3 or 4). The
// text is made only when it is read.
constexpr int keptCardCount = 4;
struct KeptCards {
    std::array<Card, keptCardCount> cards{};
    uint8_t count = 0;
};
// Keeps a card; one past the first four costs nothing.
inline void keepCard(KeptCards& kept, Card card) {
    if (kept.count < keptCardCount) kept.cards[kept.count++] = card;
}
// The kept cards' labels, each followed by a blank, cut to 12 characters.
std::string keptCardsText(const KeptCards& kept);

struct HandState {
    uint8_t total = 0;  // aces counted as 1
    bool hasAce = false;
    bool twoCards = false;
    Card firstCard;   // dealer: the hole card
    Card secondCard;  // dealer: the up card
};

struct SplitHandState {
    uint8_t total = 0;  // 0 unless the seat split in this deal
    bool hasAce = false;
};

// An ace counts 11 when that does not bust the hand.
constexpr bool isSoft(int total, bool hasAce) { return hasAce && total <= 11; }
constexpr int bestTotal(int total, bool hasAce) { return isSoft(total, hasAce) ? total + 10 : total; }

// Chip colours 1..4: white $1, red $5, blue $10, brown $100.
constexpr int white = 1, red = 2, blue = 3, brown = 4;
constexpr std::array<int16_t, 5> chipValue{0, 1, 5, 10, 100};
// How many of the colour below one chip of colour k+1 is worth (k = 1..3).
constexpr std::array<uint8_t, 4> chipExchange{0, 5, 2, 10};

struct ChipStacks {
    std::array<uint8_t, 4> count{};  // white, red, blue, brown
    uint8_t& operator[](int colour) { return count[colour - 1]; }
    uint8_t operator[](int colour) const { return count[colour - 1]; }
};

struct Seat {
    bool automatic = false;
    bool empty = false;
    bool pendingAutomatic = false;
    bool pendingEmpty = false;
    int16_t bet = 0;
    int16_t chips = 0;
    int16_t balance = 0;
    ChipStacks stacks;     // picture of chips
    ChipStacks betStacks;  // picture of bet (never brown)
};

// The player type shown and edited on the player-types screen: the pending pair.
enum class PlayerType : uint8_t { Auto = 1, Man = 2, None = 3 };

inline PlayerType pendingType(const Seat& seat) {
    if (seat.pendingAutomatic) return PlayerType::Auto;
    return seat.pendingEmpty ? PlayerType::None : PlayerType::Man;
}
inline void setPendingType(Seat& seat, PlayerType type) {
    seat.pendingAutomatic = type == PlayerType::Auto;
    seat.pendingEmpty = type == PlayerType::None;
}

struct TableState {
    // What the table plays by: the shipped rules unless a test says otherwise.
    HouseRules house = shippedRules;

    // Settings.
    uint8_t playingSpeed = 0;  // 1 fastest .. 9 slowest
    uint8_t deckCount = 0;     // 1..6

    // Shoe.
    std::array<int16_t, maxShoeCards> order{};
    int16_t lastIndex = 0;
    int16_t nextIndex = 0;  // entry 0 is the burned card
    int16_t tensDealt = 0;
    int16_t nonTensDealt = 0;
    int16_t acesDealt = 0;

    // Hands: position 0 dealer, 1..4 seats.
    std::array<HandState, seatCount + 1> hands{};
    std::array<SplitHandState, seatCount + 1> splitHands{};  // 1..4
    std::array<bool, seatCount + 1> doubled{};               // 1..4
    std::array<bool, seatCount + 1> busted{};                // 1..4

    std::array<Seat, seatCount + 1> seats{};  // 1..4

    // Review history: slot 1..100; slot k is hand firstHandNumber + k - 1.
    // Read and write it through historyHand, historyCards and historyChips:
    // the slots are a ring that starts at historyStart, so rolling moves
    // nothing.
    int16_t handSlot = 0;
    int16_t firstHandNumber = 0;
    int16_t historyStart = 0;
    std::array<std::array<KeptCards, historySlots>, seatCount + 1> cardHistory{};
    std::array<std::array<int16_t, historySlots>, seatCount + 1> chipCounts{};

    // Deal bookkeeping.
    bool manualBetMade = false;
};

// The program-wide table; inline, since every rule asks for it for every card.
inline TableState& table() {
    static constinit TableState theTable;
    return theTable;
}
// Everything zeroed, then the start-up values: speed 3, one deck, history at
// slot 1, seats 1-3 automatic, seat 4 manual, each 300 in chips against -300.
void resetTable();

// Slot 1..100 of the review history: position p's cards (0 the dealer), as
// kept and as their text, and seat s's chips after the hand.
inline std::size_t historyRingIndex(int slot) {
    return static_cast<std::size_t>((slot - 1 + table().historyStart) % historySlots);
}
inline KeptCards& historyHand(int position, int slot) {
    return table().cardHistory[static_cast<std::size_t>(position)][historyRingIndex(slot)];
}
// const: the text is made from the kept cards, so assigning to it would be lost.
const std::string historyCards(int position, int slot);
inline int16_t& historyChips(int seat, int slot) {
    return table().chipCounts[static_cast<std::size_t>(seat)][historyRingIndex(slot)];
}

}  // namespace dealright
