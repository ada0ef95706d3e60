// The review of the last hands: the dealer's and one seat's cards, and the
// seat's chips after each hand as a bar scaled to the rows on the screen.
#include "dealright/shell/shell.hpp"
#include "pc/box_drawing.hpp"
#include "pc/pc.hpp"

#include <algorithm>
#include <cstdint>

namespace dealright {

namespace {

constexpr int fullListRows = 23;    // screen rows 2..24
constexpr int8_t lastListRow = 23;  // screen row 24, 0-based: the row that may go
constexpr int barWidth = 40;
constexpr uint8_t headingAttribute = 0x17;  // light grey on blue
constexpr uint8_t listAttribute = 0x70;     // black on light grey
constexpr uint8_t barAttribute = 0x30;      // black on cyan
constexpr uint8_t barCharacter = pc::box::MediumShade;
constexpr std::string_view footer =
    "        Scroll \x18\x19    Player # \x1b\x1a               Spacebar = Cancel                ";

bool finished(int slot) { return slot >= 1 && slot <= table().handSlot - 1; }

void colourRedCards(int listRows) {
    for (int row = 2; row <= 1 + listRows; ++row) {
        for (int column = 40; column >= 1; --column) {
            const uint8_t ch = readCharAt(column, row);
            if (ch != 3 && ch != 4) continue;
            int blank = column - 1;
            while (blank >= 1 && readCharAt(blank, row) != ' ') --blank;
            recolourBox(std::max(blank, 1), row, column, row, colour::Red, colour::LightGrey);
            column = blank + 1;  // the loop steps on to the blank's left
        }
    }
}

int barLength(int32_t chips, int32_t scale) {
    if (scale <= 0) return 0;
    return std::clamp(static_cast<int>((int64_t{chips} * barWidth) / scale), 0, barWidth);
}

}  // namespace

void reviewScreen() {
    const TableState& t = table();
    // Where the terminal shows only 24 rows the list's last row is the one
    // left out: the list is a row shorter and scrolls a row earlier. The
    // terminal may change its size while the list is open; the next key
    // lays the list out for the size it has then.
    pc::TextScreen& screen = pc::textScreen();
    auto rowsToList = [] { return pc::textRowsShown() < pc::textRows ? fullListRows - 1 : fullListRows; };
    int listRows = rowsToList();
    const int8_t spareBefore = screen.spareRow;
    screen.spareRow = lastListRow;
    openWindow(1, 1, 80, 25, colour::Black, colour::LightGrey, frame::Blank);
    int top = std::max(1, t.handSlot - listRows);
    int seat = 1;
    for (;;) {
        if (rowsToList() != listRows) {
            // The newest hand stays on the last row where it was there.
            const bool atBottom = top + listRows >= t.handSlot;
            listRows = rowsToList();
            if (atBottom) top = std::max(1, t.handSlot - listRows);
            clearBox(1, 2, 80, 1 + fullListRows, colour::Black, colour::LightGrey);
        }
        printAttr(
            1, 1, headingAttribute,
            " Hand       Dealer     Plyr # " + intToText(seat) + "   [4] [3] [2] [1]            Chipcount          ");
        recolourBox(51 - 4 * seat, 1, 53 - 4 * seat, 1, colour::Yellow, colour::Cyan);
        printAttr(1, 25, headingAttribute, footer);

        int32_t scale = historyChips(seat, std::min(top, historySlots));
        for (int slot = top; slot < top + listRows; ++slot)
            if (finished(slot)) scale = std::max<int32_t>(scale, historyChips(seat, slot));

        for (int slot = top; slot < top + listRows; ++slot) {
            if (!finished(slot)) continue;
            const int row = slot - top + 2;
            const int16_t count = historyChips(seat, slot);
            printAttr(1, row, listAttribute, std::string(80, ' '));
            printAttr(1, row, listAttribute, intToText(slot + t.firstHandNumber - 1));
            printAttr(7, row, listAttribute, historyCards(0, slot));
            printAttr(23, row, listAttribute, historyCards(seat, slot));
            const int bar = barLength(count, scale);
            printAttr(39, row, barAttribute,
                      std::string(static_cast<size_t>(bar), static_cast<char>(barCharacter)) +
                          std::string(static_cast<size_t>(barWidth - bar), ' '));
            printAttr(43, row, listAttribute, "$" + intToText(count));
        }
        if (isColourScreen()) colourRedCards(listRows);

        const KeyCode key = readKey();
        if (key == keycode::Esc || key == keycode::Enter || key == keycode::Space || key == keycode::RightButton ||
            key == keycode::LeftButton) {
            break;
        }
        if (key == keycode::Left || key == keycode::PointerLeft) seat = seat == seatCount ? 1 : seat + 1;
        if (key == keycode::Right || key == keycode::PointerRight) seat = seat == 1 ? seatCount : seat - 1;
        if ((key == keycode::Up || key == keycode::PointerUp) && top > 1) --top;
        if ((key == keycode::Down || key == keycode::PointerDown) && top + listRows < t.handSlot) ++top;
    }
    closeWindow();
    screen.spareRow = spareBefore;
}

}  // namespace dealright
