/*
 * Draws the title screen and the framed help pages, and waits for the key that closes a screen.
 * The help text is constant data: a table indexed by topic number holds the prose of a page and
 * its optional key list, printed at fixed positions on a screen of 25 rows and 80 columns. F1 in
 * waitForKey opens a page; helpScreen saves the screen, shows the page until Esc and puts the
 * screen back, so the interrupted wait goes on over an unchanged picture. The title screen ends in
 * such a wait, with Enter as its closing key.
 */
#include "verbomat/shell/help.hpp"

#include "pc/box_drawing.hpp"
#include "pc/keys.hpp"
#include "verbomat/engine/measures.hpp"
#include "verbomat/screen/screen.hpp"
#include "verbomat/shell/state.hpp"

#include <array>
#include <span>
#include <string>

namespace verbomat {

namespace {

struct KeyLine {
    std::string_view key;
    std::string_view text;
};

// A help page. The spans point into the constant arrays below and own nothing. The row and the two
// columns place the key list alone; a page without keys leaves them at 0, which is never used as a
// position.
struct Topic {
    std::span<const std::string_view> lines;
    std::span<const KeyLine> keys;
    int keyRow;
    int keyColumn;
    int textColumn;
};

// The prose is justified by hand to 50 characters, so that from column 16 it ends at column 65,
// inside the frame. helpScreen neither wraps nor cuts a line; new text must keep to that width.
constexpr std::string_view generalLines[] = {"  VERBOMAT evaluates ASCII files without provision",
                                             "for encryption by word processors.  Create evalua-",
                                             "tion  files  with your word processor by selecting",
                                             "100+  word  samples of text and printing them to a",
                                             "disk as ASCII files. Syllables, words, and senten-",
                                             "ces  are  counted in the evaluation process.  Sen-",
                                             "tences less than three words are ignored. Non-text",
                                             "files,  those with abnormal or no punctuation,  or",
                                             "those  with  lines such as a row of \"------\" can't",
                                             "be evaluated for words and syllables. VERBOMAT ig-",
                                             "nores or rejects such files."};

constexpr std::string_view menuLines[] = {
    "   Select a directory and file for text evaluation", "Files MUST be ASCII files.  Only the first hundred",
    "words of the document are actually evaluated.  You", "may evaluate each file for three traits: Readabil-",
    "ity, Human interest, and Negativity.  Modify  your", "original  writing  to  reflect any changes you may",
    "wish to  make  according  to the VERBOMAT comment."};

constexpr KeyLine menuKeys[] = {{"\x1B \x12 \x1A", "Select a menu option"},
                                {"ENTER", "Execute a selected menu option"},
                                {"ESCAPE", "Continue operation or quit program"}};

constexpr std::string_view pathLines[] = {
    "  The Current directory is automatically placed in", "the entry field. Change directory with the follow-",
    "ing editing commands. Don't include a file name or", "wildcards.   Choose  a file  to  evaluate with the",
    "Select Document option."};

constexpr KeyLine pathKeys[] = {{"\x1D", "Move cursor right or left"},        {"BS", "Destructive backspace to left"},
                                {"Home", "Move cursor to beginning of line"}, {"End", "Move cursor to end of line"},
                                {"Del", "Delete character at cursor"},        {"Ctrl-End", "Delete entire line"}};

constexpr std::string_view evaluationLines[] = {"  VERBOMAT reads and evaluates the first 100 words",
                                                "of an  evaluation file.   These MUST be ASCII text",
                                                "files,  and must be at least 100 words long.   All",
                                                "word  groupings  ending  with the punctuation \".\",",
                                                "\";\", \":\", \"?\", \"!\", \"---\",  and \"...\" are  counted",
                                                "as sentences.  Personal words include \"you\", \"me\",",
                                                "\"I\", \"he\", \"she\".   Negative  words  include \"no\",",
                                                "\"not\", \"don't\".   Personal or  negative sentences",
                                                "include  one or  more of the   previous   words or",
                                                "punctuations.   Readability is determined by  sen-",
                                                "tence length and the number of syllables per word."};

// The position in this table is the topic number callers pass: the title screen asks for 0, the
// menus for 1, the report for 3. keyRow has to be kept in step with the length of the prose, which
// starts at row 8: the seven menu lines end at row 14, so their keys start at 16 after a blank
// row.
const std::array<Topic, 4> topics{{
    {generalLines, {}, 0, 0, 0},
    {menuLines, menuKeys, 16, 20, 30},
    {pathLines, pathKeys, 14, 23, 33},
    {evaluationLines, {}, 0, 0, 0},
}};

// Draws a key cap three rows high. The fill covers the border cells too, so the frame has to
// follow it, and the label goes last on the middle row.
void keyBox(int row, int column, int width, std::string_view label) {
    const uint8_t attr = colours().titleKey;
    screenFill(row, column, 3, width, attr, ' ');
    drawFrame(row, column, 3, width, attr, singleFrame);
    screenWriteCentred(row + 1, column, column + width, attr, label);
}

}  // namespace

// Saves all 25 rows before drawing and restores them at the end, so a caller has nothing to
// repaint, the legends included.
void helpScreen(std::string_view legend, int16_t topic) {
    const SavedArea whole = screenSave(1, 1, 25, 80);
    // Before the main screen is up there is no top bar to carry the legend; the hint to press Esc
    // then goes on the bottom edge of the frame, row 5 + 17 - 1 = 21.
    if (shell.mainScreenUp) {
        escLegend(legend);
        blankHelpLegend();
    }
    const uint8_t keyAttr = colours().helpKey;
    const uint8_t textAttr = colours().helpText;
    drawFrame(5, 11, 17, 60, keyAttr, doubleFrame);
    drawShadow(5, 11, 17, 60);
    // One cell smaller than the frame on each side: rows 6 to 20, columns 12 to 69. A larger fill
    // would wipe out the border just drawn.
    screenFill(6, 12, 15, 58, keyAttr, ' ');
    screenWriteCentred(5, 11, 71, keyAttr, " Help ");
    if (!shell.mainScreenUp) screenWriteCentred(21, 11, 71, keyAttr, " Press ESC to continue ");
    // The remainder keeps the index inside the table for any topic number: 5 shows page 1, and -1
    // becomes a huge unsigned value whose remainder by 4 is 3.
    const Topic& shown = topics[static_cast<size_t>(topic) % topics.size()];
    int row = 8;
    for (const std::string_view line : shown.lines) screenWrite(row++, 16, textAttr, line);
    row = shown.keyRow;
    for (const KeyLine& key : shown.keys) {
        screenWrite(row, shown.keyColumn, keyAttr, key.key);
        screenWrite(row, shown.textColumn, textAttr, key.text);
        ++row;
    }
    expectKey(pc::key::Esc);
    screenRestore(whole);
}

// Paints from back to front, since later fills overwrite earlier ones, then blocks until Enter.
// Nothing is saved or restored: the caller must draw the next screen itself.
void showTitleScreen() {
    const ColourSet& c = colours();
    screenFill(1, 1, 25, 80, c.titleBackground, ' ');
    drawFrame(1, 1, 25, 80, c.titleBackground, doubleFrame);

    screenFill(2, 20, 5, 40, c.titlePanel, ' ');
    drawFrame(2, 20, 5, 40, c.titlePanel, doubleFrame);
    drawShadow(2, 20, 5, 40);
    screenWriteCentred(4, 20, 60, c.titlePanel, "A Writing Style Evaluator");

    // The open book: a grey block with two framed pages and a spine.
    screenFill(9, 14, 15, 52, bookAttr, ' ');
    drawShadow(9, 14, 15, 52);
    // The pages take columns 15 to 38 and 42 to 65, leaving columns 39 to 41 free for the spine.
    for (const int column : {15, 42}) {
        screenFill(9, column, 15, 24, c.titlePanel, ' ');
        drawFrame(9, column, 15, 24, c.titlePanel, singleFrame);
    }
    // The half blocks span all three spine columns for 14 rows; the full block then overwrites the
    // middle column and runs one row further, to row 23.
    screenFill(9, 39, 14, 3, c.titlePanel, pc::box::LowerHalfBlock);
    screenFill(9, 40, 15, 1, c.titlePanel, pc::box::FullBlock);

    screenWriteCentred(10, 16, 38, c.titlePanel, "VERBOMAT");
    screenFill(11, 16, 1, 20, c.titlePanel, pc::box::SingleHorizontal);
    screenWriteCentred(12, 16, 38, c.titlePanel, "Evaluates For");
    // The row comes from the measure's index, not from its place in the table. Indexes 0 to 3 fit
    // in rows 14 to 17; a higher one would collide with the text from row 18 on.
    for (const MeasureRow& row : measureTable)
        screenWriteCentred(14 + static_cast<int>(indexOf(row.kind)), 16, 38, c.titlePanel, row.label);
    screenWriteCentred(18, 16, 38, c.titlePanel, "Free to use and copy");
    screenWriteCentred(19, 16, 38, c.titlePanel, "with no registration");
    screenWriteCentred(20, 16, 38, c.titlePanel, "and no subscription.");
    screenWriteCentred(21, 16, 38, c.titlePanel, "Written for Linux.");
    screenWriteCentred(23, 16, 38, c.titlePanel, " 1 ");

    screenWriteCentred(10, 42, 66, c.titlePanel, "VERBOMAT");
    screenFill(11, 45, 1, 19, c.titlePanel, pc::box::SingleHorizontal);
    keyBox(12, 49, 10, "F1");
    screenWriteCentred(15, 42, 66, c.titlePanel, "For Instructions");
    screenWriteCentred(17, 42, 66, c.titlePanel, "Or");
    keyBox(18, 47, 14, "Enter \x11\xC4\xD9");
    screenWriteCentred(21, 42, 66, c.titlePanel, "To Begin VERBOMAT");
    screenWriteCentred(23, 42, 66, c.titlePanel, " 2 ");
    // Every row holds the frame; the blank one below the book can go.
    spareRow(24);

    waitForKey(pc::key::Enter, "Continue       ", 0);
    spareRow(0);
}

// The closing key is tested first, so it would win even if it were F1. Help returns here with the
// screen restored, and the loop keeps waiting; the legend and topic serve the help page alone and
// are not drawn by the wait itself.
void waitForKey(uint16_t closingKey, std::string_view legend, int16_t topic) {
    for (;;) {
        const Key key = readKey();
        if (key.is(closingKey)) return;
        if (key.is(pc::key::F1)) {
            helpScreen(legend, topic);
        } else {
            beep();
        }
    }
}

}  // namespace verbomat
