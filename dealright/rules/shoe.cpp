// The shoe: shuffling with its window of exchanges, taking a card, and the
// counts of what has been dealt.
#include "dealright/rules/rules.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace dealright {

namespace {
// xoshiro256** seeded through splitmix64: as good as a Mersenne twister for
// shuffles and bets, and seeded afresh at every shuffle in nanoseconds.
struct ShuffleGenerator {
    using result_type = uint64_t;
    std::array<uint64_t, 4> state{};
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return UINT64_MAX; }
    static constexpr uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    void seed(uint64_t value) {
        for (uint64_t& word : state) {
            value += 0x9E3779B97F4A7C15u;
            uint64_t z = value;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
            word = z ^ (z >> 31);
        }
    }
    result_type operator()() {
        const uint64_t result = rotl(state[1] * 5, 7) * 9;
        const uint64_t t = state[1] << 17;
        state[2] ^= state[0];
        state[3] ^= state[1];
        state[1] ^= state[2];
        state[0] ^= state[3];
        state[2] ^= t;
        state[3] = rotl(state[3], 45);
        return result;
    }
};

constexpr uint64_t startSeed = 5489;
ShuffleGenerator generator;
uint32_t shuffleCount = 0;
std::vector<int16_t> stackedCards;

// The cards of a test's stacked shoe go first, keeping the shoe a permutation.
void placeStackedCards() {
    TableState& t = table();
    int index = 1;
    for (int16_t number : stackedCards) {
        if (index > t.lastIndex || number < 0 || number > t.lastIndex) break;
        auto* from = std::find(t.order.begin() + index, t.order.begin() + t.lastIndex + 1, number);
        if (from == t.order.begin() + t.lastIndex + 1) from = t.order.begin();  // it was the burned card
        if (*from == number) std::swap(*from, t.order[index]);
        ++index;
    }
    stackedCards.clear();
}

// Inline in the shuffle's loop of swaps, where most numbers are drawn.
inline int drawBelowOrEqual(ShuffleGenerator& source, int highest) {
    // Multiply and shift (Lemire), rejecting the few low products that would
    // favour some numbers: uniform, and without a division on most draws.
    const uint64_t range = static_cast<uint64_t>(highest) + 1;
    uint64_t product = (source() >> 32) * range;
    if (static_cast<uint32_t>(product) < range) {
        const auto threshold = static_cast<uint32_t>((0x100000000u - range) % range);
        while (static_cast<uint32_t>(product) < threshold) product = (source() >> 32) * range;
    }
    return static_cast<int>(product >> 32);
}

}  // namespace

int randomBelowOrEqual(int highest) { return drawBelowOrEqual(generator, highest); }

void resetShoe() {
    shuffleCount = 0;
    generator.seed(startSeed);
}

void stackShoe(std::vector<int16_t> cardNumbers) { stackedCards = std::move(cardNumbers); }

void shuffleOrder(uint32_t clock_ms) {
    TableState& t = table();
    t.lastIndex = static_cast<int16_t>(52 * t.deckCount - 1);
    for (int i = 0; i <= t.lastIndex; ++i) t.order[i] = static_cast<int16_t>(i);
    // The clock alone would repeat within a millisecond; the count keeps seeds apart.
    ++shuffleCount;
    generator.seed(clock_ms ^ (shuffleCount * 0x9E3779B9u) ^ 0x5DEECE66u);
    // A copy the loop can keep in registers: the order's stores cannot touch it.
    ShuffleGenerator local = generator;
    for (int swap = 0; swap < 100 * t.deckCount; ++swap) {
        const int a = drawBelowOrEqual(local, t.lastIndex);
        const int b = drawBelowOrEqual(local, t.lastIndex);
        std::swap(t.order[a], t.order[b]);
    }
    generator = local;
    if (!stackedCards.empty()) placeStackedCards();
    t.nextIndex = 1;
    t.tensDealt = t.nonTensDealt = t.acesDealt = 0;
}

DealtCard takeCard(uint8_t& total, bool& hasAce) {
    TableState& t = table();
    const int16_t number = t.order[t.nextIndex];
    const uint8_t rank = cardRank(number);
    // Without branches: the rank of a shuffled card is what a branch
    // predictor cannot guess.
    const bool ace = rank == 1, ten = isTen(rank);
    hasAce = hasAce || ace;
    total = static_cast<uint8_t>(total + pointValue(rank));
    t.acesDealt = static_cast<int16_t>(t.acesDealt + ace);
    t.tensDealt = static_cast<int16_t>(t.tensDealt + ten);
    t.nonTensDealt = static_cast<int16_t>(t.nonTensDealt + !ten);
    ++t.nextIndex;
    return DealtCard{Card{rank, cardSuit(number, t.deckCount)}};
}

bool shoeUsedUp() {
    const TableState& t = table();
    return t.nextIndex > t.lastIndex;
}

}  // namespace dealright
