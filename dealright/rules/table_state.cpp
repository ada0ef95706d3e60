#include "dealright/rules/table_state.hpp"

namespace dealright {

namespace {
TableState theTable;
constexpr std::array<std::string_view, 14> rankTexts{"", "A", "2", "3", "4", "5", "6", "7",
                                                     "8", "9", "10", "J", "Q", "K"};
}  // namespace

TableState& table() { return theTable; }

std::string_view rankText(uint8_t rank) { return rank <= 13 ? rankTexts[rank] : ""; }

std::string cardLabel(Card card) {
    std::string label(rankText(card.rank));
    label += static_cast<char>(card.suit);
    return label;
}

void appendCardText(std::string& text, std::string_view label) {
    text += label;
    text += ' ';
    if (text.size() > cardTextLength) text.resize(cardTextLength);
}

void resetTable() {
    theTable = TableState{};
    TableState& t = theTable;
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
