// The optimum strategy: the hint texts, the automatic seats' drawing rule
// and the card count.
#include "dealright/rules/rules.hpp"

namespace dealright {

// Only the rank matters here. Tens and court cards, ranks 10 to 13, share the default text.
std::string_view pairAdvice(uint8_t rank) {
    switch (rank) {
    case 1: return "Always split aces!";
    case 2:
    case 3: return "Split 2's or 3's only if dealer shows 2-7.";
    case 4:
    case 5: return "Never split 4's or 5's!";
    case 6:
    case 7: return "Split 6's or 7's only if dealer has 2-7.";
    case 8: return "Always split 8's!";
    case 9: return "Split 9's only if dealer shows 2-6, 8 or 9.";
    default: return "Total is too good - don't split!";
    }
}

// The total comes in with aces as 1, and isSoft decides which half answers. An ace and a 6 arrive
// as 7 and read as soft 17; with a ten added they arrive as 17, too high for an 11, and take the
// hard texts.
std::string_view totalAdvice(int total, bool hasAce) {
    if (isSoft(total, hasAce)) {
        const int soft = bestTotal(total, hasAce);
        // Against a dealer who hits a soft 17 the coach doubles soft 18 on a
        // 2 too and soft 19 on a 6; the hints say so.
        const bool hitsSoft17 = table().house.dealerHitsSoft17;
        if (soft == 21) return "You've got to be kidding!";
        // Must come before the test for 19 and up, which would otherwise catch this hand too.
        if (soft == 19 && hitsSoft17) return "Soft 19: Double if dealer has 6, otherwise stand.";
        if (soft >= 19)
            return hitsSoft17 ? "Always stand on 20 and up, soft hand." : "Always stand on 19 and up, soft hand.";
        if (soft == 18)
            return hitsSoft17 ? "Soft 18: Double on dealer's 2-6, draw on his 9 or 10, otherwise stand."
                              : "Soft 18: Double on dealer's 3-6, draw on his 9 or 10, otherwise stand.";
        if (soft == 17) return "Soft 17: Double if dealer has 3-6 else draw.";
        if (soft >= 13) return "Soft 13-16: Double if dealer has 4-6 else draw.";
        // Reached by soft 12 alone, a pair of aces held as 2.
        return " Draw. ";
    }
    if (total >= 17) return "Always stand with 17 and up, hard hand.";
    if (total >= 13) return "Stand on hard 13-16 if dealer has 2-7.";
    if (total == 12) return "Stand on hard 12 only if dealer has 4-6.";
    if (total == 11) return "Always double 11 if possible, else draw.";
    if (total == 10) return "Double 10, (if possible), if dealer has 2-9 else draw.";
    if (total == 9) return "If possible, double 9 if dealer has 2-9 else draw.";
    return " Draw. ";
}

// Chooses only between drawing and standing, so a hand that could double gets a plain draw or
// stand here.
bool automaticDrawsFor(int total, bool hasAce, uint8_t upRank) {
    if (total > 21) return false;
    if (isSoft(total, hasAce)) {
        const int soft = bestTotal(total, hasAce);
        if (soft >= 19) return false;
        if (soft == 18) return !(upRank == 1 || upRank == 2 || upRank == 7 || upRank == 8);
        return true;
    }
    if (total >= 17) return false;
    if (total >= 13) return !(upRank >= 2 && upRank <= 6);
    // An up ace is rank 1, below the range, so 12 draws against it.
    if (total == 12) return !(upRank >= 4 && upRank <= 6);
    return true;
}

// Reads the seat's own hand, not its split hand; the dealer's second card is the one face up.
bool automaticDraws(int seat) {
    const TableState& t = table();
    const HandState& hand = t.hands[seat];
    return automaticDrawsFor(hand.total, hand.hasAce, t.hands[0].secondCard.rank);
}

CountFigures countFigures() {
    const TableState& t = table();
    const int decks = t.deckCount;
    // The 36 non-tens of a deck include its 4 aces, so acesLeft is part of nonTensLeft. The burned
    // card is never counted as dealt: with one deck used up, 51 cards are counted and the figures
    // still show one left.
    return {16 * decks - t.tensDealt, 36 * decks - t.nonTensDealt, 4 * decks - t.acesDealt, 4 * decks};
}

}  // namespace dealright
