// The shoe: shuffling with its window of exchanges, taking a card, and the
// counts of what has been dealt.
#include "dealright/rules/rules.hpp"

#include <algorithm>
#include <utility>

namespace dealright {

namespace {
std::mt19937 generator;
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

}  // namespace

std::mt19937& randomGenerator() { return generator; }

int randomBelowOrEqual(int highest) {
    return std::uniform_int_distribution<int>(0, highest)(generator);
}

void resetShoe() {
    shuffleCount = 0;
    generator.seed(std::mt19937::default_seed);
}

void stackShoe(std::vector<int16_t> cardNumbers) { stackedCards = std::move(cardNumbers); }

void shuffleOrder(uint32_t clock_ms) {
    TableState& t = table();
    t.lastIndex = static_cast<int16_t>(52 * t.deckCount - 1);
    for (int i = 0; i <= t.lastIndex; ++i) t.order[i] = static_cast<int16_t>(i);
    // The clock alone would repeat within a millisecond; the count keeps seeds apart.
    ++shuffleCount;
    generator.seed(clock_ms ^ (shuffleCount * 0x9E3779B9u) ^ 0x5DEECE66u);
    for (int swap = 0; swap < 100 * t.deckCount; ++swap) {
        int a = randomBelowOrEqual(t.lastIndex);
        int b = randomBelowOrEqual(t.lastIndex);
        std::swap(t.order[a], t.order[b]);
    }
    if (!stackedCards.empty()) placeStackedCards();
    t.nextIndex = 1;
    t.tensDealt = t.nonTensDealt = t.acesDealt = 0;
}

DealtCard takeCard(uint8_t& total, bool& hasAce) {
    TableState& t = table();
    int16_t number = t.order[t.nextIndex];
    uint8_t rank = cardRank(number);
    if (rank == 1) {
        hasAce = true;
        ++t.acesDealt;
    }
    if (rank < 10) {
        total = static_cast<uint8_t>(total + rank);
        ++t.nonTensDealt;
    } else {
        total = static_cast<uint8_t>(total + 10);
        ++t.tensDealt;
    }
    DealtCard dealt{Card{rank, cardSuit(number, t.deckCount)}, {}};
    dealt.label = cardLabel(dealt.card);
    ++t.nextIndex;
    return dealt;
}

bool shoeUsedUp() {
    const TableState& t = table();
    return t.nextIndex > t.lastIndex;
}

}  // namespace dealright
