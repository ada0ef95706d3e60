// The browser: listing, order, columns, scrolling, markers, highlight,
// directories, the one-file shortcut and the ways out.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

#include "golden.hpp"
#include "in_directory.hpp"
#include "pc/dos.hpp"
#include "pc/headless/headless.hpp"
#include "pc/keys.hpp"
#include "psgallery/browser.hpp"
#include "psgallery/displays.hpp"
#include "psgallery/graphics/graphics.hpp"
#include "screen_check.hpp"

namespace psgallery {
namespace {

namespace hl = pc::headless;
namespace key = pc::key;
using enum PsFileType;

// Each test works in the directory the base fixture provides. file() writes the same two-record
// name file under whatever name it is given, so the types the rows show can only come from the
// names, never from the contents.
class Browsing : public testing::InDirectory {
protected:
    void file(const std::string& name) { testing::writeBytes(dir + name, testing::nameFile(2)); }
};

// Rows count from 1 and stand 8 pixels apart: row 1 starts at y = 61 and row 11, the last, at 61 +
// 80 = 141, so a column ends at y = 148.
int rowY(int row) { return 61 + 8 * (row - 1); }

// Entry text of a file row, plain or under the highlight (which starts at
// x = 140, inside the blank in front of the name), with the blank between
// the name and the type name.
bool fileRowShows(int row, std::string_view base, std::string_view type, bool highlighted) {
    // Padding to 11 cells makes the check cover the blanks as well: 11 * 8 = 88 pixels from x =
    // 144 end where the type name starts, at 232. The rest of a longer name left in the row would
    // fail it.
    std::string field(base);
    field.resize(11, ' ');
    const uint8_t fg = highlighted ? 2 : 1;
    const uint8_t bg = highlighted ? 3 : 0;
    return testing::showsText(144, rowY(row), field, fg, bg) && testing::showsText(232, rowY(row), type, fg, bg);
}

// A directory entry fills 13 cells from x = 8 and has no type name beside it. Its colours follow
// the same rule as in the file column.
bool dirRowShows(int row, std::string_view entry, bool highlighted) {
    std::string field(entry);
    field.resize(13, ' ');
    return testing::showsText(8, rowY(row), field, highlighted ? 2 : 1, highlighted ? 3 : 0);
}

// Only y = 52 is told apart, for the upper marker; any other y tests the pixel row at 151. All 49
// pixels from x on must be white, so a marker that is partly overdrawn counts as absent.
bool markerAt(int x, int y) {
    // Both markers read MORE in black on white; the strip row is all white.
    for (int i = 0; i < 49; ++i) {
        if (pc::cgaPixel(x + i, y == 52 ? 57 : 151) != 3) return false;
    }
    return true;
}

// No keys are queued, so the run stops at the first wait for input and leaves the opening screen
// to be checked. The two files named A are ordered by their extensions, .NAM before .PNG.
TEST_F(Browsing, FilesSortByFullNameAndShowTheirTypes) {
    file("B.POG");
    file("A.PNG");
    file("A.NAM");
    file("notes.txt");
    file("A.DAT");
    const hl::RunResult r = runProgram();
    ASSERT_TRUE(r.scriptRanDry) << r.failure;
    EXPECT_TRUE(fileRowShows(1, "A", "old PS   ", true));
    EXPECT_TRUE(fileRowShows(2, "A", "hires PS ", false));
    EXPECT_TRUE(fileRowShows(3, "B", "new PS   ", false));
    // Rows 4 to 11 must be black: that is the proof that notes.txt and A.DAT, a data file without
    // a row of its own, were not listed.
    EXPECT_TRUE(testing::blackArea(128, rowY(4), 311, rowY(11) + 7));
    EXPECT_TRUE(dirRowShows(1, "[PrevDir]", false));
    // Centred text starts at 160 - 4 * length, since a character is 8 pixels wide and the screen
    // 320. These 23 characters start at x = 68 and end at 251.
    EXPECT_TRUE(testing::showsText(160 - 4 * 23, 6, "Brightleaf's PS Display", 3, 2));
    EXPECT_TRUE(testing::showsText(160 - 4 * 22, 15, "Select File to Display", 3, 2));
    EXPECT_TRUE(testing::showsText(160 - 4 * 33, 164, "Use the keypad to highlight file.", 0, 2));
    EXPECT_TRUE(testing::showsText(160 - 4 * 32, 175, "ENTER selects, ESC exits to DOS.", 0, 2));
    // The string is split because a hexadecimal escape swallows every hex digit after it; written
    // in one piece, the D would become part of the escape. The F of the other heading has the same
    // trouble.
    EXPECT_TRUE(testing::showsText(12, 43,
                                   "\x10"
                                   "Directories"
                                   "\x11",
                                   1, 0));
    EXPECT_TRUE(testing::showsText(192, 43,
                                   "\x10"
                                   "Files"
                                   "\x11",
                                   1, 0));
}

TEST_F(Browsing, TheBrowserScreen) {
    ASSERT_EQ(mkdir((dir + "ANIMALS").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir + "a-directory-with-a-long-name").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir + ".hidden").c_str(), 0755), 0);
    // A link to a directory has to be listed like a directory, with the slash, under the link's
    // own name.
    ASSERT_EQ(symlink((dir + "ANIMALS").c_str(), (dir + "LINKED").c_str()), 0);
    // A pipe must not be listed although its extension fits: opening one to read would block until
    // something opened it for writing.
    ASSERT_EQ(mkfifo((dir + "PIPE.NAM").c_str(), 0644), 0);
    file("ZOO.NAM");
    file("FANCY.PFN");
    file("SHAPES.POG");
    file("a-long-library-name.shp");
    file(".hidden.nam");
    // Left enters the directory column at row 1 and Down moves to row 2. The highlight leaves the
    // file column with it, so both file rows below are expected plain.
    hl::keys({key::Left, key::Down});
    const hl::RunResult r = runProgram();
    ASSERT_TRUE(r.scriptRanDry) << r.failure;
    EXPECT_TRUE(dirRowShows(2, "ANIMALS/", true));
    // Capitals sort before small letters, which puts the long name last. With row 5 black, .hidden
    // cannot have been listed.
    EXPECT_TRUE(dirRowShows(3, "LINKED/", false));
    EXPECT_TRUE(dirRowShows(4, "a-dire~-name/", false));
    EXPECT_TRUE(testing::blackArea(8, rowY(5), 119, rowY(11) + 7));
    EXPECT_TRUE(fileRowShows(1, "FANCY", "Old PSfnt", false));
    // Row 4 is right only if just FANCY, SHAPES and ZOO come before it. The pipe or the hidden
    // file, had either been listed, would sort ahead of this name and push it down.
    EXPECT_TRUE(fileRowShows(4, "a-lo~-name", "PMaster  ", false));
    // The path is shown whole up to 38 characters, else its last 37.
    std::string path = dir.size() > 38 ? dir.substr(dir.size() - 37) : dir;
    // The field is 37 cells, or 38 for a path of exactly that length, which moves its start from x
    // = 12 to 8. A path of 30 gets 7 / 2 = 3 blanks in front and the resize below adds 4 behind.
    const size_t field = std::max<size_t>(37, path.size());
    path = std::string((field - path.size()) / 2, ' ') + path;
    path.resize(field, ' ');
    EXPECT_TRUE(testing::showsText(160 - 4 * static_cast<int>(field), 33, path, 1, 0));
    // The temporary path varies; blank it for the snapshot.
    drawBox(8, 33, 311, 40, 0, true);
    testing::expectGolden("browser.pgm");
}

// A name that fits comes back unchanged, even one that fills the width exactly, as holiday_201
// does. A longer one loses its middle: width 11 keeps 5 characters on each side of the ~, width 13
// keeps 6.
TEST(Names, CutNamesKeepTheirStartAndEnd) {
    const struct {
        const char* name;
        size_t width;
        const char* shown;
    } cases[] = {
        {"holiday_2019", 11, "holid~_2019"},      {"holiday_2020", 11, "holid~_2020"},
        {"holiday_201", 11, "holiday_201"},       {"CLIP", 11, "CLIP"},
        {"abcdefghijklmn/", 13, "abcdef~jklmn/"}, {"", 11, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(cutName(c.name, c.width), c.shown) << c.name;
}

// Three runs over the same directory check the cut name in the image display, the font display and
// the list. hl::install() comes before the keys of each later run, so that no run depends on what
// the last one left.
TEST_F(Browsing, LongNamesDifferingAtEndLookApart) {
    testing::writeOldPs(dir, "holiday_2019", 1);
    testing::writeOldPs(dir, "holiday_2020", 1);
    testing::writeBytes(dir + "holiday_fonts.PFN", testing::fontFile(PsFileType::OldPsFont, 8, 8));
    // The files sort as holiday_2019, holiday_2020, holiday_fonts, so one Down reaches the second
    // library and two reach the character set.
    hl::keys({key::Down, key::Enter});
    const hl::RunResult r = runProgram();
    ASSERT_TRUE(r.scriptRanDry) << r.failure;
    EXPECT_TRUE(testing::showsText(44, 1, "holid~_2020:  1 images", 0, 2));
    hl::install();
    hl::keys({key::Down, key::Down, key::Enter});
    const hl::RunResult font = runProgram();
    ASSERT_TRUE(font.scriptRanDry) << font.failure;
    // The title joins the cut name, two blanks and the type name: 11 + 2 + 9 = 22 characters,
    // centred from x = 72.
    const std::string title = "holid~fonts  Old PSfnt";
    EXPECT_TRUE(testing::showsText(160 - 4 * static_cast<int>(title.size()), 16, title, 2, 0));
    hl::install();
    const hl::RunResult list = runProgram();
    ASSERT_TRUE(list.scriptRanDry) << list.failure;
    // The list cuts to 10 characters where the titles allow 11, which keeps the last cell of the
    // field blank: 4 characters, the ~ and 5 more.
    EXPECT_TRUE(fileRowShows(1, "holi~_2019", "old PS   ", true));
    EXPECT_TRUE(fileRowShows(2, "holi~_2020", "old PS   ", false));
}

// Names that one cut would make alike show where they differ; one name of
// two kinds shows the same on both rows; a blank always parts the name
// from its type.
TEST_F(Browsing, NoTwoFileRowsLookAlike) {
    testing::writeOldPs(dir, "holiday-2024-summer", 1);
    testing::writeOldPs(dir, "holiday-2025-summer", 1);
    testing::writeOldPs(dir, "photo-001-a-long-name", 1);
    testing::writeOldPs(dir, "photo-002-a-long-name", 1);
    testing::writeOldPs(dir, "verylongname", 1);
    file("verylongname.POG");
    const hl::RunResult r = runProgram();
    ASSERT_TRUE(r.scriptRanDry) << r.failure;
    // The usual cut would make both of these holi~ummer. The kept end grows until it takes in the
    // digit that differs, and the start shrinks to one letter to stay within 10.
    EXPECT_TRUE(fileRowShows(1, "h~4-summer", "old PS   ", true));
    EXPECT_TRUE(fileRowShows(2, "h~5-summer", "old PS   ", false));
    // Here the difference lies near the start, so the start is kept up to it and the ~ comes last;
    // the usual cut would give phot~-name twice.
    EXPECT_TRUE(fileRowShows(3, "photo-001~", "old PS   ", false));
    EXPECT_TRUE(fileRowShows(4, "photo-002~", "old PS   ", false));
    // Both rows stand for the same base name, so no cut could part them; the type name beside them
    // does.
    EXPECT_TRUE(fileRowShows(5, "very~gname", "old PS   ", false));
    EXPECT_TRUE(fileRowShows(6, "very~gname", "new PS   ", false));
}

TEST_F(Browsing, ALongPathShowsItsLast37Characters) {
    // The new directory's name is made just long enough for a path of 45 characters, counting the
    // slash that ends it. If the temporary directory alone has 44 or more, no name is left to make
    // and the test is skipped.
    const int extra = 45 - static_cast<int>(dir.size()) - 1;
    if (extra < 1) GTEST_SKIP() << "temporary directory too long";
    const std::string deep = dir + std::string(extra, 'd') + "/";
    ASSERT_EQ(deep.size(), 45u);
    ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
    // The browser opens on the current directory, so the move has to come before the run.
    ASSERT_TRUE(pc::dos::changeDirectory(deep));
    const hl::RunResult r = runProgram();
    ASSERT_TRUE(r.scriptRanDry) << r.failure;
    // Dropping the first 8 of 45 characters leaves the 37 that are shown, and 160 - 4 * 37 = 12 is
    // where they start.
    EXPECT_TRUE(testing::showsText(12, 33, deep.substr(8), 1, 0));
}

TEST_F(Browsing, ShorterPathLeavesNothingOfLonger) {
    // 38 characters are shown whole, from x = 8 to 311; the field of a
    // shorter path covers only 12 to 307.
    const int extra = 38 - static_cast<int>(dir.size()) - 1;
    if (extra < 1) GTEST_SKIP() << "temporary directory too long";
    const std::string deep = dir + std::string(extra, 'd') + "/";
    ASSERT_EQ(deep.size(), 38u);
    ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
    ASSERT_TRUE(pc::dos::changeDirectory(deep));
    // The new directory has no files, so the browser starts in the directory column and Enter acts
    // on [PrevDir] without a Left first.
    hl::key(key::Enter);  // [PrevDir]
    const hl::RunResult r = runProgram();
    ASSERT_TRUE(r.scriptRanDry) << r.failure;
    EXPECT_EQ(browser.currentDirectory, dir);
    // The two strips lie on either side of the shorter field. Only a step that clears the whole
    // line, not just the new field, leaves them black.
    EXPECT_TRUE(testing::blackArea(5, 33, 11, 40));
    EXPECT_TRUE(testing::blackArea(308, 33, 312, 40));
}

TEST_F(Browsing, TwentyFilesScrollWithMarkers) {
    // The leading zero makes the order by name agree with the order by number; without it F10
    // would sort before F2.
    for (int i = 1; i <= 20; ++i) file("F" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".NAM");
    // Ten times Down brings the highlight to row 11 with file 1 still on top. PgDn moves the top
    // by 11 to file 12; row 11 would then be file 22, so the row drops to 9, which is file 20.
    for (int i = 0; i < 10; ++i) hl::key(key::Down);
    hl::key(key::PgDn);
    const hl::RunResult r = runProgram();
    ASSERT_TRUE(r.scriptRanDry) << r.failure;
    EXPECT_TRUE(fileRowShows(1, "F12", "old PS   ", false));
    EXPECT_TRUE(fileRowShows(9, "F20", "old PS   ", true));
    EXPECT_TRUE(testing::blackArea(128, rowY(10), 311, rowY(11) + 7));
    EXPECT_TRUE(markerAt(144, 52));
    // File 20 is on the screen, so nothing lies below and the lower marker's strip must be black.
    EXPECT_TRUE(testing::blackArea(144, 151, 198, 156));
    EXPECT_EQ(browser.fileTop, 12);
    EXPECT_EQ(browser.fileRow, 9);
}

TEST_F(Browsing, KeysMoveTheHighlightAndScroll) {
    for (int i = 1; i <= 20; ++i) file("F" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".NAM");
    // Each case gives the keys, the expected first file and highlighted row, and whether the
    // markers above and below show. In the last case two Downs give row 3, PgDn puts file 12 on
    // top, two Ups return to row 1 and the third scrolls to file 11. A second PgDn changes
    // nothing, since files 12 to 20 already fit in the 11 rows.
    const struct {
        std::vector<uint16_t> keys;
        int top;
        int row;
        bool above;
        bool below;
    } cases[] = {
        {{key::Down}, 1, 2, false, true},
        {{key::Up}, 1, 1, false, true},
        {{key::End}, 10, 11, true, false},
        {{key::End, key::Down}, 10, 11, true, false},
        {{key::End, key::Home}, 1, 1, false, true},
        {{key::PgDn, key::PgUp}, 1, 1, false, true},
        {{key::PgDn, key::PgDn}, 12, 1, true, false},
        {{key::Down, key::Down, key::PgDn, key::Up, key::Up, key::Up}, 11, 1, true, false},
    };
    for (const auto& c : cases) {
        // Every case starts over, as its expected top and row are counted from the first file.
        hl::install();
        for (const uint16_t k : c.keys) hl::key(k);
        const hl::RunResult r = runProgram();
        ASSERT_TRUE(r.scriptRanDry) << r.failure;
        EXPECT_EQ(browser.fileTop, c.top);
        EXPECT_EQ(browser.fileRow, c.row);
        EXPECT_EQ(markerAt(144, 52), c.above);
        EXPECT_EQ(markerAt(144, 151), c.below);
        // The file under the highlight follows from top and row: top 10 and row 11 give file 20.
        const int n = c.top + c.row - 1;
        EXPECT_TRUE(fileRowShows(c.row, "F" + std::string(n < 10 ? "0" : "") + std::to_string(n), "old PS   ", true));
    }
}

TEST_F(Browsing, DirectoriesPrevDirAndTheRoot) {
    ASSERT_EQ(mkdir((dir + "SUB").c_str(), 0755), 0);
    testing::writeOldPs(dir + "SUB/", "ONE", 1);
    testing::writeOldPs(dir + "SUB/", "TWO", 1);
    file("TOP.NAM");
    file("TOP2.NAM");
    // Into SUB (row 2), then back through [PrevDir].
    hl::keys({key::Left, key::Down, key::Enter});
    const hl::RunResult r = runProgram();
    ASSERT_TRUE(r.scriptRanDry) << r.failure;
    EXPECT_EQ(browser.currentDirectory, dir + "SUB/");
    // Entering a directory leaves the directory column active, on row 1, so the first file is
    // shown without a highlight.
    EXPECT_TRUE(fileRowShows(1, "ONE", "old PS   ", false));
    EXPECT_TRUE(dirRowShows(1, "[PrevDir]", true));
    hl::install();
    // This run begins in dir again, although the last one ended in SUB. The first Enter goes into
    // SUB and lands on [PrevDir], so the second comes straight back.
    hl::keys({key::Left, key::Down, key::Enter, key::Enter});
    const hl::RunResult back = runProgram();
    ASSERT_TRUE(back.scriptRanDry) << back.failure;
    EXPECT_EQ(browser.currentDirectory, dir);
    EXPECT_EQ(browser.dirRow, 1);
    EXPECT_EQ(browser.fileRow, 1);
    // TOP.NAM sorts before TOP2.NAM because the full names are compared and the dot comes before
    // the digit.
    EXPECT_TRUE(fileRowShows(1, "TOP", "old PS   ", false));
    scanDirectory("/");
    // front() of an empty vector is undefined, so an empty listing has to end the test here. The
    // root has no parent and must not offer one.
    ASSERT_FALSE(browser.dirEntries.empty());
    EXPECT_NE(browser.dirEntries.front(), "[PrevDir]");
}

TEST_F(Browsing, NoFilesShowTheNoticeColumnClosed) {
    hl::keys({key::Right, key::Left, key::Enter});  // Enter on [PrevDir] leaves
    const hl::RunResult r = runProgram();
    ASSERT_TRUE(r.scriptRanDry) << r.failure;
    EXPECT_FALSE(browser.rightActive);
    EXPECT_EQ(browser.currentDirectory, pc::dos::normalisePath(dir + "../", "/"));
    // The first run ends in the parent directory, whose contents the test does not control. A
    // second run without keys stays in the empty directory, where the notice can be checked.
    hl::install();
    const hl::RunResult empty = runProgram();
    ASSERT_TRUE(empty.scriptRanDry) << empty.failure;
    // The four words are centred on x = 228, a text line apart: "No" starts at 228 - 8 = 220,
    // "Graphic" at 228 - 28 = 200.
    EXPECT_TRUE(testing::showsText(220, 80, "No", 0, 3));
    EXPECT_TRUE(testing::showsText(200, 88, "Graphic", 0, 3));
    EXPECT_TRUE(testing::showsText(208, 96, "Files", 0, 3));
    EXPECT_TRUE(testing::showsText(204, 104, "Found.", 0, 3));
    EXPECT_TRUE(dirRowShows(1, "[PrevDir]", true));
}

TEST_F(Browsing, EndEnterInEmptyDirColumnDoNothing) {
    // Only "/" without subdirectories lists nothing on the left; the same
    // state is made here by emptying the column.
    file("ONE.NAM");
    file("TWO.NAM");
    hl::keys({key::Left, key::End, key::Enter, key::Home, key::Enter});
    // The browser is started by hand, not through runProgram(), so that the column can be emptied
    // between the scan that fills it and the loop that reads the keys.
    const hl::RunResult r = hl::run([this] {
        initGraphics();
        setVideoMode(4, 1);
        scanDirectory(dir);
        browser.dirEntries.clear();
        browseFiles(dir, "Title");
    });
    ASSERT_TRUE(r.scriptRanDry) << r.failure;
    // The row stays at 1 even though there is no first entry. End must not turn the count of zero
    // into row 0, and Enter must not look up an entry.
    EXPECT_EQ(browser.dirRow, 1);
    EXPECT_EQ(browser.currentDirectory, dir);
}

TEST_F(Browsing, WaysOut) {
    file("A.NAM");
    file("B.NAM");
    file("END.POG");
    const struct {
        bool mouse;
        std::vector<uint16_t> keys;
    } cases[] = {
        {false, {key::Esc}}, {true, {}}, {false, {key::End, key::Enter}},  // a file named END ends the program
    };
    for (const auto& c : cases) {
        hl::install();
        if (c.mouse) {
            // Button value 2 followed by 0 is a press and its release. This case has no keys, so
            // only the mouse can have ended the program.
            hl::setMouse(true);
            hl::mouse(2);
            hl::mouse(0);
        }
        for (const uint16_t k : c.keys) hl::key(k);
        const hl::RunResult r = runProgram();
        // Leaving has to end the program itself: a script that merely ran dry would fail here.
        // Exit code 0 and video mode 3, the text mode, show an orderly return to DOS.
        ASSERT_TRUE(r.exited) << r.failure;
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(pc::cgaScreen().videoMode, 3);
    }
}

TEST_F(Browsing, OneFileOpensAtOnceOnlyAtStartUp) {
    testing::writeOldPs(dir, "ONLY", 3);
    ASSERT_EQ(mkdir((dir + "SUB").c_str(), 0755), 0);
    testing::writeOldPs(dir + "SUB/", "INNER", 2);
    // Shown at once; Esc gives the browser; into SUB and its one file is not
    // opened until Enter.
    hl::keys({key::Esc, key::Left, key::Down, key::Enter});
    const hl::RunResult r = runProgram();
    ASSERT_TRUE(r.scriptRanDry) << r.failure;
    // Had INNER been opened on arrival, its pictures would cover the list. It is not highlighted
    // because the directory column is still active.
    EXPECT_TRUE(fileRowShows(1, "INNER", "old PS   ", false));
    hl::install();
    // The first Esc closes ONLY, which opened by itself; the next three keys go into SUB; Right
    // and Enter open INNER and the last Esc closes it.
    hl::keys({key::Esc, key::Left, key::Down, key::Enter, key::Right, key::Enter, key::Esc});
    const hl::RunResult again = runProgram();
    ASSERT_TRUE(again.scriptRanDry) << again.failure;
    EXPECT_EQ(browser.currentDirectory, dir + "SUB/");
    EXPECT_TRUE(fileRowShows(1, "INNER", "old PS   ", true));
}

TEST_F(Browsing, OneFileDirNotReopenedOnEsc) {
    // Two files here keep the start-up shortcut out of play, so the first key already goes to the
    // browser.
    file("A.NAM");
    file("B.NAM");
    ASSERT_EQ(mkdir((dir + "SUB").c_str(), 0755), 0);
    testing::writeOldPs(dir + "SUB/", "INNER", 2);
    // Into SUB, open its one file, Esc: the browser, not INNER again.
    hl::keys({key::Left, key::Down, key::Enter, key::Right, key::Enter, key::Esc});
    const hl::RunResult r = runProgram();
    ASSERT_TRUE(r.scriptRanDry) << r.failure;
    EXPECT_TRUE(fileRowShows(1, "INNER", "old PS   ", true));
    EXPECT_TRUE(testing::showsText(160 - 4 * 23, 6, "Brightleaf's PS Display", 3, 2));
}

}  // namespace
}  // namespace psgallery
