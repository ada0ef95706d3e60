#include "dealright/rules/table_state.hpp"

namespace dealright {

namespace {
TableState theTable;
constexpr std::array<std::string_view, 14> rankTexts{"", "A", "2", "3", "4", "5", "6", "7",
                                                     "8", "9", "10", "J", "Q", "K"};
}  // namespace

TableState& table() { return theTable; }

std::string_view rankText(uint8_t rank) { return rank <= 13 ? rankTexts[rank] : ""; }

CardLabel cardLabel(Card card) {
    CardLabel label;
    for (const char c : rankText(card.rank)) label.chars[label.length++] = c;
    label.chars[label.length++] = static_cast<char>(card.suit);
    return label;
}

namespace {
size_t ringIndex(int slot) {
    return static_cast<size_t>((slot - 1 + theTable.historyStart) % historySlots);
}
}  // namespace

std::string& historyCards(int position, int slot) {
    return theTable.cardTexts[static_cast<size_t>(position)][ringIndex(slot)];
}

int16_t& historyChips(int seat, int slot) { return theTable.chipCounts[static_cast<size_t>(seat)][ringIndex(slot)]; }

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
