// The shoe on the table: the shuffle window with its riffles and the
// burned card, and the cards dealt from it, shuffled again when used up.
#include "dealright/table/table.hpp"
#include "dealright/toolkit/toolkit.hpp"
#include "pc/pc.hpp"

namespace dealright {

namespace {
// Keeps cards coming from the shoe. keepShoeGoing is wrapped around the taking of a card: it
// passes the card on unchanged and, if that was the last one, has shuffleShoe make a new order and
// show the shuffle window. The window is only a show and doesn't touch the order.
void clearShuffleWindow() { clearBox(26, 9, 54, 18, colour::Black, colour::LightGrey); }

void showShuffleWindow() {
    const TableState& t = table();
    openWindow(25, 8, 55, 19, colour::Black, colour::LightGrey, frame::DoubleShadowed);
    drawCardBack(36, 10);
    pc::pause(900);
    for (int round = 0; round < 3; ++round) {
        clearShuffleWindow();
        printCentred(9, colour::Black, colour::White, padCentre(intToText(t.deckCount) + " deck/s", 18, ' '));
        printCentred(18, colour::Black, colour::White, " SHUFFLING... ");
        drawCardBack(28, 10);
        drawCardBack(43, 10);
        pc::pause(t.playingSpeed * 150);
        clearShuffleWindow();
        // Ten riffles of 60 ms each, the same at any playing speed.
        for (int riffle = 0; riffle < 10; ++riffle) {
            drawCardBack(35, 10);
            pc::pause(30);
            drawCardBack(40, 10);
            pc::pause(30);
        }
    }
    clearShuffleWindow();
    drawCardBack(36, 10);
    printCentred(18, colour::Black, colour::LightGrey, "BURNING 1st CARD ...");
    // Never shorter than 1400 ms, which is what speed 4 would give; speed 5 waits 1750 ms.
    pc::pause(t.playingSpeed > 4 ? t.playingSpeed * 350 : 1400);
    dissolveCard(36, 10, colour::LightGrey);
    closeWindow();
}
}  // namespace

void shuffleShoe() {
    // The clock is the seed, so the order differs with the moment of the shuffle.
    shuffleOrder(pc::millis());
    showShuffleWindow();
}

DealtCard keepShoeGoing(DealtCard dealt) {
    // Checked after the card was taken, so the next call finds a fresh shoe. The card in hand is a
    // copy and survives the shuffle.
    if (shoeUsedUp()) shuffleShoe();
    return dealt;
}

DealtCard dealCard(int position) {
    // A reference, so takeCard works on the total and ace flag of the hand itself.
    HandState& hand = table().hands[position];
    return keepShoeGoing(takeCard(hand.total, hand.hasAce));
}

}  // namespace dealright
