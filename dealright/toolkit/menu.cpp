// The pop-up menu: a framed box with a heading, a footer, a rule and the
// topics, one highlighted with a ► in front of it.
#include "dealright/toolkit/toolkit.hpp"
#include "dealright/toolkit/toolkit_state.hpp"
#include "pc/box_drawing.hpp"

#include <algorithm>
#include <string>

namespace dealright {

namespace {

constexpr size_t menuTextLength = 40;
// A larger topicCount is treated as 30, and one below 1 as 1.
constexpr int maxTopics = 30;
constexpr uint8_t topBar = pc::box::UpperHalfBlock;
constexpr uint8_t rule = pc::box::SingleHorizontal;
constexpr uint8_t marker = pc::box::RightPointer;

// Where everything in one menu stands, worked out once by layOut and then only read while the menu
// runs. Columns and rows count from 1, and x2 and y2 belong to the box.
struct MenuLayout {
    int count = 0;
    int rowsPerColumn = 0;
    int fieldWidth = 0;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int headingRow = 0;  // 0 when there is no heading
    int footerRow = 0;
    int ruleRow = 0;
    int firstTopicRow = 0;
};

// The result points into the caller's string, so that string must outlive it.
std::string_view cut40(const std::string& text) {
    return std::string_view(text).substr(0, std::min(text.size(), menuTextLength));
}

// The number comes on top of the 40 characters, so topic 12 can be 43 long. Topics count from 1,
// the array from 0.
std::string topicLabel(const MenuRecord& menu, int topic) {
    std::string label;
    if (menu.numberingStyle == 1) label = intToText(topic) + " ";
    label += cut40(menu.topics[static_cast<size_t>(topic - 1)]);
    return label;
}

MenuLayout layOut(const MenuRecord& menu) {
    MenuLayout l;
    l.count = std::clamp<int>(menu.topicCount, 1, maxTopics);
    const int columns = std::clamp<int>(menu.columns, 1, l.count);
    // Rounded up, so that a last, shorter column still fits: 5 topics in 2 columns take 3 rows.
    l.rowsPerColumn = (l.count + columns - 1) / columns;
    int widest = 0;
    for (int t = 1; t <= l.count; ++t) widest = std::max(widest, static_cast<int>(topicLabel(menu, t).size()));
    l.fieldWidth = widest + 2;
    // Two cells separate neighbouring columns; the one next to a field holds that field's marker.
    int inner = columns * l.fieldWidth + (columns - 1) * 2;
    inner = std::max(inner, static_cast<int>(cut40(menu.heading).size()) + 2);
    inner = std::max(inner, static_cast<int>(cut40(menu.footer).size()) + 2);
    const int margin = std::max<int>(1, menu.margin);
    const int width = std::min(pc::textColumns, inner + 2 * margin);
    const int headLines = (menu.heading.empty() ? 0 : 1) + (menu.footer.empty() ? 0 : 1);
    const int height = std::min(pc::textRows, 2 + headLines + (headLines > 0 ? 1 : 0) + l.rowsPerColumn);
    // Without a given position the box is centred: 13 columns wide, it starts at (80 - 13) / 2 + 1
    // = 34 and ends at 46.
    l.x1 = menu.left > 0 ? menu.left : (pc::textColumns - width) / 2 + 1;
    l.y1 = menu.top > 0 ? menu.top : (pc::textRows - height) / 2 + 1;
    l.x2 = l.x1 + width - 1;
    l.y2 = l.y1 + height - 1;
    // The footer goes directly under the heading, above the rule and the topics, in spite of its
    // name.
    int row = l.y1 + 1;
    if (!menu.heading.empty()) l.headingRow = row++;
    if (!menu.footer.empty()) l.footerRow = row++;
    if (headLines > 0) l.ruleRow = row++;
    l.firstTopicRow = row;
    return l;
}

int topicColumn(const MenuRecord& menu, const MenuLayout& l, int topic) {
    const int margin = std::max<int>(1, menu.margin);
    const int inner = l.x2 - l.x1 + 1 - 2 * margin;
    // Counted again from the rows, as rounding can leave fewer columns than were asked for: 5
    // topics in 4 columns take 2 rows, which fill only 3 columns.
    const int columns = (l.count + l.rowsPerColumn - 1) / l.rowsPerColumn;
    const int used = columns * l.fieldWidth + (columns - 1) * 2;
    return l.x1 + margin + (inner - used) / 2 + ((topic - 1) / l.rowsPerColumn) * (l.fieldWidth + 2);
}

int topicRow(const MenuLayout& l, int topic) { return l.firstTopicRow + (topic - 1) % l.rowsPerColumn; }

// Paints the field and the marker cell in both states, so a second call with highlighted false
// wipes out the first.
void drawTopic(const MenuRecord& menu, const MenuLayout& l, int topic, bool highlighted) {
    const int x = topicColumn(menu, l, topic);
    const int y = topicRow(l, topic);
    std::string field = " " + topicLabel(menu, topic);
    field.resize(static_cast<size_t>(l.fieldWidth), ' ');
    if (highlighted) {
        printAt(x, y, menu.highlightForeground, menu.highlightBackground, field);
        printAt(x - 1, y, menu.frameForeground, menu.normalBackground, std::string(1, static_cast<char>(marker)));
    } else {
        printAt(x, y, menu.normalForeground, menu.normalBackground, field);
        printAt(x - 1, y, menu.normalForeground, menu.normalBackground, " ");
    }
}

// openWindow keeps what lies under the menu, so each call needs a closeWindow later, from runMenu
// or its caller.
void drawMenu(const MenuRecord& menu, const MenuLayout& l) {
    openWindow(l.x1, l.y1, l.x2, l.y2, menu.frameForeground, menu.normalBackground, menu.frameStyle);
    // The remainder treats a frame style and its shadowed twin alike.
    const bool blankFrame = menu.frameStyle % frame::BlankShadowed == frame::Blank;
    const int from = blankFrame ? l.x1 : l.x1 + 1;
    const int to = blankFrame ? l.x2 : l.x2 - 1;
    if (blankFrame) fillBox(l.x1, l.y1, l.x2, l.y1, menu.frameForeground, menu.normalBackground, topBar);
    const int width = l.x2 - l.x1 + 1;
    auto centred = [&](int row, std::string_view text) {
        printAt(l.x1 + (width - static_cast<int>(text.size())) / 2, row, menu.highlightForeground,
                menu.normalBackground, text);
    };
    if (l.headingRow != 0) centred(l.headingRow, cut40(menu.heading));
    if (l.footerRow != 0) centred(l.footerRow, cut40(menu.footer));
    if (l.ruleRow != 0) fillBox(from, l.ruleRow, to, l.ruleRow, menu.frameForeground, menu.normalBackground, rule);
    for (int t = 1; t <= l.count; ++t) drawTopic(menu, l, t, false);
}

}  // namespace

void initMenuRecord(MenuRecord& menu) { menu = MenuRecord{}; }

// chosen gives the starting topic, or 1 when it is out of range, and is written back only if
// status ends as 0. Status 1 means the user escaped; other values come from the hook.
void runMenu(MenuRecord& menu, bool removeAfter, int16_t& chosen, int16_t& status) {
    // Once a menu has run, small sideways pointer moves no longer count.
    toolkit_detail::pointerSideThreshold = 2;
    const MenuLayout l = layOut(menu);
    const int columns = (l.count + l.rowsPerColumn - 1) / l.rowsPerColumn;
    // With several columns a sideways step jumps a whole column, which is rowsPerColumn topics.
    const int sideStep = columns > 1 ? l.rowsPerColumn : 1;
    int current = chosen >= 1 && chosen <= l.count ? chosen : 1;
    status = 0;
    drawMenu(menu, l);
    bool done = false;
    while (!done) {
        drawTopic(menu, l, current, true);
        KeyCode key = readKey();
        const int before = current;
        // The hook sees the key before the menu acts on it; a status other than 0 ends the menu
        // with that key unused.
        if (menu.menuHook != nullptr) {
            menu.menuHook(key, static_cast<int16_t>(current), status);
            if (status != 0) break;
        }
        const int n = l.count;
        switch (key) {
        case keycode::Up: current = current == 1 ? n : current - 1; break;
        case keycode::Down: current = current == n ? 1 : current + 1; break;
        // Adding n keeps the remainder from going negative: from topic 1 of 5, one step left gives
        // (0 - 1 + 5) % 5 + 1 = 5.
        case keycode::Left: current = (current - 1 - sideStep + n) % n + 1; break;
        case keycode::Right:
        case keycode::Space: current = (current - 1 + sideStep) % n + 1; break;
        case keycode::Home: current = 1; break;
        case keycode::End: current = n; break;
        // Pointer moves stop at the ends, where the arrow keys wrap.
        case keycode::PointerUp: current = std::max(1, current - 1); break;
        case keycode::PointerDown: current = std::min(n, current + 1); break;
        case keycode::PointerLeft: current = std::max(1, current - sideStep); break;
        case keycode::Enter:
        case keycode::LeftButton: done = true; break;
        case keycode::Esc:
        case keycode::RightButton:
            if (menu.allowEscape) {
                status = 1;
                done = true;
            } else {
                current = n;
            }
            break;
        default:
            // A digit chooses at once, without Enter. Topics from 10 on have no such key and are
            // reached by moving.
            if (menu.numberingStyle == 1 && key >= '1' && key <= '9' && key - '0' <= n) {
                current = key - '0';
                done = true;
            }
            break;
        }
        if (current != before) drawTopic(menu, l, before, false);
    }
    // After a digit the loop ends before its top could highlight the new topic, so it is done here
    // for a menu that stays on the screen.
    drawTopic(menu, l, current, true);
    if (status == 0) chosen = static_cast<int16_t>(current);
    if (removeAfter) closeWindow();
}

}  // namespace dealright
