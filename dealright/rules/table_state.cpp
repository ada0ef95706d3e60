/*
 * Turns cards into short texts and puts the shared table into its opening state. A review text is
 * built anew at each read, from the slot's kept cards through cardLabel.
 */
#include "dealright/rules/table_state.hpp"

namespace dealright {

namespace {
constexpr std::array<std::string_view, 14> rankTexts{"",  "A", "2", "3",  "4", "5", "6",
                                                     "7", "8", "9", "10", "J", "Q", "K"};
}  // namespace

std::string_view rankText(uint8_t rank) { return rank <= 13 ? rankTexts[rank] : ""; }

CardLabel cardLabel(Card card) {
    const std::string_view rank = rankText(card.rank);
    CardLabel label;
    // Every rank text is one or two characters; the suit glyph follows.
    label.chars[0] = rank.empty() ? static_cast<char>(card.suit) : rank[0];
    // A 10 fills all three places. For an ace the glyph lands here and again in the third, which
    // the length of 2 leaves out.
    label.chars[1] = rank.size() == 2 ? rank[1] : static_cast<char>(card.suit);
    label.chars[2] = static_cast<char>(card.suit);
    label.length = static_cast<uint8_t>(rank.size() + 1);
    return label;
}

const std::string historyCards(int position, int slot) { return keptCardsText(historyHand(position, slot)); }

std::string keptCardsText(const KeptCards& kept) {
    std::string text;
    for (int i = 0; i < kept.count; ++i) {
        text += cardLabel(kept.cards[i]).text();
        text += ' ';
    }
    // Two tens and two aces make 14 characters, so the last ace loses its glyph and blank.
    if (text.size() > cardTextLength) text.resize(cardTextLength);
    return text;
}

void resetTable() {
    TableState& t = table();
    // This also brings back the shipped house rules, so other rules must be set afterwards. The
    // shoe stays unfilled until shuffleOrder runs.
    t = TableState{};
    t.playingSpeed = 3;
    t.deckCount = 1;
    t.handSlot = 1;
    t.firstHandNumber = 1;
    for (int s = 1; s <= seatCount; ++s) {
        Seat& seat = t.seats[s];
        seat.automatic = seat.pendingAutomatic = s != 4;
        seat.empty = seat.pendingEmpty = false;
        seat.chips = startingChips;
        seat.balance = -startingChips;
        seat.bet = 0;
    }
}

}  // namespace dealright
