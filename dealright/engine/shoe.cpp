/*
 * Shuffles the shoe and deals from it. t.order holds a permutation of the card numbers 0 to
 * lastIndex; slot 0 is the burned card, so dealing starts at slot 1. dealCardInto hands out the
 * card at nextIndex, keeps the running counts and reshuffles as soon as the last card is gone, so
 * the next call finds a card. One generator serves the shuffles and the callers of
 * randomGenerator, and each shuffle reseeds it.
 */
#include "dealright/engine/engine.hpp"
#include "dealright/toolkit/toolkit.hpp"
#include "pc/pc.hpp"

#include <algorithm>
#include <utility>

namespace dealright {

namespace {
std::mt19937 generator;
uint32_t shuffleCount = 0;
std::vector<int16_t> stackedCards;

void clearShuffleWindow() { clearBox(26, 9, 54, 18, 0, 7); }

// The cards of a test's stacked shoe go first, keeping the shoe a permutation.
void placeStackedCards() {
    TableState& t = table();
    int index = 1;
    for (int16_t number : stackedCards) {
        // A number outside the shoe ends the placing, and the rest of the list is dropped.
        if (index > t.lastIndex || number < 0 || number > t.lastIndex) break;
        // The search starts at index, so cards already placed stay put. A repeated number is found
        // neither here nor in slot 0, and its slot keeps the shuffled card.
        auto* from = std::find(t.order.begin() + index, t.order.begin() + t.lastIndex + 1, number);
        if (from == t.order.begin() + t.lastIndex + 1) from = t.order.begin();  // it was the burned card
        if (*from == number) std::swap(*from, t.order[index]);
        ++index;
    }
    stackedCards.clear();
}

void showShuffleWindow() {
    const TableState& t = table();
    openWindow(25, 8, 55, 19, 0, 7, 7);
    drawCardBack(36, 10);
    pc::pause(900);
    for (int round = 0; round < 3; ++round) {
        clearShuffleWindow();
        printCentred(9, 0, 15, padCentre(intToText(t.deckCount) + " deck/s", 18, ' '));
        printCentred(18, 0, 15, " SHUFFLING... ");
        drawCardBack(28, 10);
        drawCardBack(43, 10);
        pc::pause(t.playingSpeed * 150);
        clearShuffleWindow();
        for (int riffle = 0; riffle < 10; ++riffle) {
            drawCardBack(35, 10);
            pc::pause(30);
            drawCardBack(40, 10);
            pc::pause(30);
        }
    }
    clearShuffleWindow();
    drawCardBack(36, 10);
    printCentred(18, 0, 7, "BURNING 1st CARD ...");
    // The wait never falls below 1400: speed 4 gives 1400 and speed 5 gives 1750.
    pc::pause(t.playingSpeed > 4 ? t.playingSpeed * 350 : 1400);
    dissolveCard(36, 10, 7);
    closeWindow();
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

void shuffleShoe() {
    TableState& t = table();
    t.lastIndex = static_cast<int16_t>(52 * t.deckCount - 1);
    for (int i = 0; i <= t.lastIndex; ++i) t.order[i] = static_cast<int16_t>(i);
    // The clock alone would repeat within a millisecond; the count keeps seeds apart.
    ++shuffleCount;
    generator.seed(pc::millis() ^ (shuffleCount * 0x9E3779B9u) ^ 0x5DEECE66u);
    for (int swap = 0; swap < 100 * t.deckCount; ++swap) {
        int a = randomBelowOrEqual(t.lastIndex);
        int b = randomBelowOrEqual(t.lastIndex);
        std::swap(t.order[a], t.order[b]);
    }
    if (!stackedCards.empty()) placeStackedCards();
    t.nextIndex = 1;
    t.tensDealt = t.nonTensDealt = t.acesDealt = 0;
    showShuffleWindow();
}

DealtCard dealCardInto(uint8_t& total, uint8_t& hasAce) {
    TableState& t = table();
    int16_t number = t.order[t.nextIndex];
    uint8_t rank = cardRank(number);
    // An ace adds 1 and sets the flag; it is counted among the non-tens as well as the aces.
    if (rank == 1) {
        hasAce = 1;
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
    // This can happen in the middle of a deal: the counts return to zero and cards still on the
    // table are back in the shoe. The card being returned is already filled in.
    if (t.nextIndex > t.lastIndex) shuffleShoe();
    return dealt;
}

DealtCard dealCard(int position) {
    HandState& hand = table().hands[position];
    return dealCardInto(hand.total, hand.hasAce);
}

}  // namespace dealright
