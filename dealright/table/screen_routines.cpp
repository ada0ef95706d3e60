// The routines every screen shares: the timed message box, the key lines on
// row 25, the two-cell arrow marker, money as text, and the shell hook.
#include "dealright/table/table.hpp"

#include "pc/box_drawing.hpp"
#include "pc/pc.hpp"

#include <array>
#include <cstdlib>

namespace dealright {

namespace {

// Screen services that the table code shares, built around two pieces of state: the hook into the
// shell and the screen flags. Menu and help are reached only through the hook, which has to be
// installed first, since calls before that do nothing. Key lines are drawn by matching names
// inside a text, and showMessage joins the pieces: it opens a window, waits for a key or the time
// limit, and runs the menu itself on F10.
ShellHook shellHook = nullptr;
ScreenFlags flags;

// The longest text still fits the 80 columns: 70 characters give a window from column 3 to column
// 77.
constexpr size_t messageLength = 70;
constexpr int32_t messageStep_ms = 100;
constexpr uint8_t upTriangle = pc::box::UpTriangle;
constexpr uint8_t downTriangle = pc::box::DownTriangle;
constexpr uint8_t shading = pc::box::LightShade;  // the table's felt

// The names must stand in the order in which they occur in the text, because the search only moves
// forward. Unused places stay empty and end the list.
struct KeyLine {
    std::string_view text;
    std::array<std::string_view, 7> keys;
};

// Arrows are CP437 24 25 26 27.
constexpr KeyLine betKeys{"F10=Menu F5=Max Bet F1=Help H=Hint \x18\x19=Add/Remove Chip \x1a\x1b=Stack Enter=Bet O.K.",
                          {"F10", "F5", "F1", "H", "\x18\x19", "\x1a\x1b", "Enter"}};
constexpr KeyLine playKeys{"  F10=Menu  F1=Help  Space=HIT  Enter=STAND  D=DOUBLE  P=PAIRS  H=HINT  ",
                           {"F10", "F1", "Space", "Enter", "D", "P", "H"}};
constexpr KeyLine hitStandKeys{"  F10 = Menu   Space = HIT   Enter = STAND  ", {"F10", "Space", "Enter"}};
constexpr KeyLine menuKey{" F10 = Menu ", {"F10"}};

// The line centred in black on light grey, then each key name over itself
// in blue. A key name is the next match that stands alone before "=" or a
// blank, so neither the "H" of "Help" nor the "D" of "STAND" is taken.
void showKeyLine(const KeyLine& line) {
    printCentred(25, colour::Black, colour::LightGrey, line.text);
    // Has to agree with where printCentred starts the text, or the blue names land beside the
    // black ones. The 12 characters of menuKey start at column 34.
    const int start = 40 - static_cast<int>(line.text.size() / 2);
    size_t from = 0;
    textColour(colour::Blue);
    textBackground(colour::LightGrey);
    for (const std::string_view name : line.keys) {
        if (name.empty()) break;
        size_t at = line.text.find(name, from);
        while (at != std::string_view::npos) {
            const size_t after = at + name.size();
            const bool startsWord = at == 0 || line.text[at - 1] == ' ';
            const bool endsWord = after >= line.text.size() || line.text[after] == '=' || line.text[after] == ' ';
            if (startsWord && endsWord) break;
            // The match was part of a longer word, so the search goes on one character later.
            at = line.text.find(name, at + 1);
        }
        if (at == std::string_view::npos) continue;
        placeCursor(start + static_cast<int>(at), 25);
        writeText(name);
        // The next name is looked for only behind this one. A name that isn't found leaves the
        // position as it was.
        from = at + name.size();
    }
}

// The two cells take separate colours, so that one arrow can light up while the other stays black.
void drawMarkerIn(int column, int row, int upForeground, int downForeground) {
    printAt(column, row, upForeground, colour::Cyan, std::string(1, static_cast<char>(upTriangle)));
    printAt(column, row + 1, downForeground, colour::Cyan, std::string(1, static_cast<char>(downTriangle)));
}

}  // namespace

void installShellHook(ShellHook hook) { shellHook = hook; }

ScreenFlags& screenFlags() { return flags; }

void callShell(ShellCall call) {
    // Without a hook the call is dropped and the caller simply goes on.
    if (shellHook) shellHook(call);
}

// The menu may leave row 25 changed, so the caller passes the routine that draws its own key line
// again. It is called untested and must not be null.
void openMenuFromTable(void (*keyLine)()) {
    clearKeyLine();
    callShell(ShellCall::MainMenu);
    keyLine();
}

// Returns the key that ended the message, or 0 when the time ran out. On F10 the menu has already
// run, but the key line is not restored; that is left to the caller.
KeyCode showMessage(std::string_view message, int16_t timeout_100ms) {
    const std::string_view text = message.substr(0, std::min(message.size(), messageLength));
    const int length = static_cast<int>(text.size());
    const int x = 38 - length / 2;
    openWindow(x, 12, x + length + 4, 14, colour::Red, colour::LightGrey, frame::SingleShadowed);
    printCentred(13, colour::Black, colour::Cyan, " " + std::string(text) + " ");
    int16_t steps = 0;
    // A timeout of 15 waits about a second and a half. A key that is already waiting ends the
    // message at once.
    while (!keyWaiting() && steps < timeout_100ms) {
        waitForKeyboard(messageStep_ms);
        ++steps;
    }
    KeyCode key = 0;
    if (keyWaiting()) {
        key = readKey();
        if (key == keycode::F10) {
            clearKeyLine();
            callShell(ShellCall::MainMenu);
        }
    }
    closeWindow();
    return key;
}

void flushKeys() { discardTypedKeys(); }

void clearKeyLine() {
    placeCursor(1, 25);
    textColour(colour::Black);
    textBackground(colour::LightGreen);
    writeText(std::string(78, static_cast<char>(shading)));
}

void showBetKeys() { showKeyLine(betKeys); }
void showHitStandKeys() { showKeyLine(hitStandKeys); }
void showPlayKeys() { showKeyLine(playKeys); }
void showMenuKey() { showKeyLine(menuKey); }

void drawMarker(int column, int row) { drawMarkerIn(column, row, colour::Black, colour::Black); }
void drawMarkerUp(int column, int row) { drawMarkerIn(column, row, colour::Yellow, colour::Black); }
void drawMarkerDown(int column, int row) { drawMarkerIn(column, row, colour::Black, colour::Yellow); }

void eraseMarker(int column, int row, int background) {
    // The felt is a shaded pattern and not a plain colour, so blanks would leave a hole in it.
    // Other backgrounds get blanks.
    if (background == tableBackground) {
        fillBox(column, row, column, row + 1, colour::Black, colour::Green, shading);
    } else {
        fillBox(column, row, column, row + 1, colour::Black, background, ' ');
    }
}

// The sign goes before the dollar sign: -25 becomes "-$25.00".
std::string moneyText(int32_t amount) { return (amount < 0 ? "-$" : "$") + intToText(std::abs(amount)) + ".00"; }

}  // namespace dealright
