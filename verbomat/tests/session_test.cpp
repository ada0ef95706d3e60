// Whole sessions of the program on the headless PC, asserted on the screen.
#include "test_support.hpp"
#include "verbomat/screen/screen.hpp"
#include "verbomat/shell/errors.hpp"
#include "verbomat/shell/file_selection.hpp"
#include "verbomat/shell/report.hpp"
#include "verbomat/shell/shell.hpp"
#include "verbomat/shell/state.hpp"

#include <sys/stat.h>
#include <sys/wait.h>

namespace verbomat {
namespace {

using namespace pc::key;
using pc::headless::key;
using pc::headless::keys;
using testing::attr;
using testing::InFolder;
using testing::row;
using testing::shows;
using testing::TempFolder;
using testing::text;

// Work that polls the keyboard (the preview, the sampler) would take the
// next key; the user waits for it to finish. The headless clock may spend a
// wait already while handing over the key before it, hence two.
void letItWork() {
    pc::headless::wait(10);
    pc::headless::wait(10);
}

pc::headless::RunResult session(const TempFolder& folder) {
    InFolder in(folder.dir());
    return pc::headless::run([] { runProgram(); });
}

// The same in the folder named by a path that is the same on every machine,
// for screens compared whole with a golden.
pc::headless::RunResult goldenSession(const TempFolder& folder) {
    InFolder in(folder.dir());
    return pc::headless::run([] { runProgram({"/proc/self/cwd/", ""}); });
}

int beeps() {
    int count = 0;
    for (const pc::headless::Tone& t : pc::headless::tones()) count += t.frequency_hz == 175 && t.duration_ms == 65;
    return count;
}

// From the menu bar on File: the picker over the current directory.
void openPicker() { keys({Enter, Down, Enter}); }

// From the menu bar on File, after a document was chosen: an evaluation.
void evaluateWith(int item) {
    keys({Right, Enter});
    for (int i = 0; i < item; ++i) key(Down);
    key(Enter);
    letItWork();
}

class Session : public ::testing::Test {
protected:
    void SetUp() override { pc::headless::install(); }
    TempFolder folder;
};

TEST_F(Session, TitleScreenHelpAndMainScreen) {
    keys({F1});
    auto r = goldenSession(folder);
    ASSERT_TRUE(r.scriptRanDry) << r.failure;
    testing::expectScreen("title_help.txt");

    pc::headless::install();
    keys({F1, Esc, Space});
    r = goldenSession(folder);
    ASSERT_TRUE(r.scriptRanDry);
    testing::expectScreen("title.txt");
    EXPECT_EQ(beeps(), 1);

    pc::headless::install();
    keys({Enter});
    r = session(folder);
    ASSERT_TRUE(r.scriptRanDry);
    EXPECT_EQ(row(24), "  File Spec: " + folder.dir() + "*.*" + std::string(67 - folder.dir().size() - 3, ' '));
    pc::headless::install();
    keys({Enter});
    r = goldenSession(folder);
    testing::expectScreen("main.txt");
}

TEST_F(Session, MenuBarAndPullDowns) {
    // Left from File wraps to Quit.
    keys({Enter, Left});
    auto r = session(folder);
    EXPECT_EQ(attr(2, 61), 11);
    EXPECT_EQ(attr(2, 4), 112);

    // Right from Quit wraps to File; Up in File wraps to Select Document.
    pc::headless::install();
    keys({Enter, Left, Right, Enter, Up});
    r = goldenSession(folder);
    testing::expectScreen("menu_file.txt");

    // Right inside a pull-down opens the next; Up from Reading Ease wraps to
    // Negativity, Down from there back to Reading Ease.
    pc::headless::install();
    keys({Enter, Enter, Right, Up});
    r = session(folder);
    EXPECT_EQ(attr(2, 25), 11);
    EXPECT_EQ(text(4, 5, 18), "                  ");  // the File pull-down is gone
    EXPECT_EQ(attr(6, 25), 11);
    EXPECT_EQ(text(6, 25, 16), " Negativity     ");
    pc::headless::install();
    keys({Enter, Enter, Right, Up, Down});
    r = session(folder);
    EXPECT_EQ(attr(4, 25), 11);

    // F1 in a pull-down: its legend, and the F1 legend blanked.
    pc::headless::install();
    keys({Enter, Enter, Right, F1});
    r = goldenSession(folder);
    testing::expectScreen("menu_help.txt");

    // Esc on the bar goes to Quit and opens it; Enter there ends the program.
    pc::headless::install();
    keys({Enter, Esc});
    r = session(folder);
    EXPECT_EQ(attr(2, 61), 11);
    EXPECT_EQ(text(4, 61, 15), " Quit VERBOMAT ");
    EXPECT_EQ(text(1, 9, 15), "Main Menu      ");
    pc::headless::install();
    keys({Enter, Esc, Enter});
    r = session(folder);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 0);
}

TEST_F(Session, AboutBox) {
    keys({Enter, Left, Left, Enter, Enter, Space});
    auto r = session(folder);
    ASSERT_TRUE(r.scriptRanDry);
    EXPECT_EQ(text(8, 29, 23), "VERBOMAT -- Version 1.1");
    EXPECT_EQ(attr(8, 29), 127);
    EXPECT_EQ(text(5, 16, 1), "╔");
    EXPECT_EQ(text(1, 9, 15), "About Menu     ");
    EXPECT_EQ(text(1, 70, 7), "       ");
    EXPECT_EQ(beeps(), 1);
    pc::headless::install();
    keys({Enter, Left, Left, Enter, Enter, Esc});
    r = session(folder);
    EXPECT_FALSE(shows("Version 1.1"));
    EXPECT_EQ(text(4, 43, 16), " About VERBOMAT ");
}

TEST_F(Session, EvaluationsAndTheirReports) {
    testing::write(folder, "cats.txt", testing::tenWordSentences(10) + "\nMore text follows here.\n");
    testing::write(folder, "people.txt",
                   "\"I told you so,\" she said to my brother. He never agreed with her, did he? We know "
                   "that you and I are friends. Mother said no. " +
                       testing::tenWordSentences(9) + "\n");
    keys({Enter});
    openPicker();
    key(Enter);
    letItWork();
    evaluateWith(0);
    auto r = goldenSession(folder);
    ASSERT_TRUE(r.scriptRanDry) << r.failure;
    // Score 89: a bar of 45 full blocks in the work-area colour.
    testing::expectScreen("report.txt");

    // The other two measures of the second document.
    pc::headless::install();
    keys({Enter});
    openPicker();
    keys({Right, Enter});
    letItWork();
    evaluateWith(1);
    r = session(folder);
    ASSERT_TRUE(r.scriptRanDry) << r.failure;
    EXPECT_EQ(text(6, 29, 32), "people.txt Flesch Human Interest");
    EXPECT_EQ(text(15, 7, 65), "  The selected sample contained 11 personal words and 4 personal ");

    pc::headless::install();
    keys({Enter});
    openPicker();
    keys({Right, Enter});
    letItWork();
    evaluateWith(2);
    keys({Space, F1});
    r = session(folder);
    ASSERT_TRUE(r.scriptRanDry) << r.failure;
    EXPECT_EQ(text(8, 16, 50), "  VERBOMAT reads and evaluates the first 100 words");
    EXPECT_EQ(text(1, 9, 15), "Evaluation     ");
    EXPECT_EQ(beeps(), 1);

    pc::headless::install();
    keys({Enter});
    openPicker();
    keys({Right, Enter});
    letItWork();
    evaluateWith(2);
    keys({F1, Esc});
    r = session(folder);
    EXPECT_EQ(text(6, 29, 33), "people.txt Approximate Negativity");
    EXPECT_EQ(text(15, 7, 46), "  The selected sample contained 3 negative wor");

    // Esc closes the report; the pull-down and the preview are back.
    const int32_t handlesBefore = pc::dos::openHandleCount();
    pc::headless::install();
    keys({Enter});
    openPicker();
    key(Enter);
    letItWork();
    evaluateWith(0);
    key(Esc);
    r = session(folder);
    EXPECT_FALSE(shows("VERBOMAT Comment"));
    EXPECT_EQ(text(4, 25, 16), " Reading Ease   ");
    EXPECT_EQ(text(3, 3, 21), "Evaluation Sample of ");
    EXPECT_EQ(pc::dos::openHandleCount(), handlesBefore);
    EXPECT_EQ(text(1, 9, 15), "Main Menu      ");
}

TEST_F(Session, EscStopsTheEvaluation) {
    testing::write(folder, "cats.txt", testing::tenWordSentences(10) + "\n");
    keys({Enter});
    openPicker();
    key(Enter);
    letItWork();
    keys({Right, Enter, Enter, Esc});
    auto r = session(folder);
    ASSERT_TRUE(r.scriptRanDry);
    EXPECT_TRUE(shows("File sample less than 100 words.  Cannot Evaluate.")) << r.failure;
    EXPECT_FALSE(shows("Please wait while evaluating document"));
}

TEST_F(Session, ProgressBoxAndShadow) {
    initScreen();
    screenFill(1, 1, 25, 80, 0x1E, 219);
    messageBox(11, 48, 63, "Please wait while evaluating document...", doubleFrame, true);
    EXPECT_EQ(text(11, 16, 48), "█╔════════════════════════════════════════════╗█");
    EXPECT_EQ(text(13, 17, 46), "║  Please wait while evaluating document...  ║");
    EXPECT_EQ(text(15, 17, 1), "╚");
    EXPECT_EQ(attr(11, 17), 48);
    EXPECT_EQ(attr(13, 20), 63);
    // The shadow: two columns right of rows 12-16, and row 16 from column 19;
    // a full block in it turns black.
    EXPECT_EQ(attr(11, 63), 0x1E);
    EXPECT_EQ(attr(12, 63), 0);
    EXPECT_EQ(attr(16, 64), 0);
    EXPECT_EQ(attr(16, 19), 0);
    EXPECT_EQ(attr(16, 18), 0x1E);
    EXPECT_EQ(attr(16, 65), 0x1E);
    screenFill(1, 1, 25, 80, 0x1E, 'x');
    drawShadow(11, 17, 5, 46);
    EXPECT_EQ(attr(12, 63), 7);
    EXPECT_EQ(text(12, 63, 1), "x");
}

TEST_F(Session, PreviewOfTheChosenDocument) {
    std::string longLine(100, 'x');
    testing::write(folder, "a.txt", "First line\nSecond line\r\n" + longLine + "\n\tTabbed\n");
    keys({Enter});
    openPicker();
    key(Enter);
    letItWork();
    auto r = session(folder);
    ASSERT_TRUE(r.scriptRanDry);
    EXPECT_EQ(text(3, 3, 21), "Evaluation Sample of ");
    EXPECT_EQ(attr(3, 3), 30);
    EXPECT_EQ(text(5, 3, 11), "First line ");
    EXPECT_EQ(attr(5, 3), 27);
    EXPECT_EQ(text(6, 3, 12), "Second line ");
    EXPECT_EQ(text(7, 3, 76), std::string(76, 'x'));
    EXPECT_EQ(text(8, 3, 25), std::string(24, 'x') + " ");
    EXPECT_EQ(text(9, 3, 7), "Tabbed ");
    EXPECT_EQ(text(1, 9, 15), "Quit           ");
    // UTF-8 text in its plain forms and the code page's own characters, a
    // character the code page lacks as "?", a byte of no UTF-8 as it is.
    testing::write(folder, "a.txt", "\xEF\xBB\xBF\u201cDon\u2019t stop\u201d \u2014 caf\u00e9\u2026 \u20ac1 \xE9\n");
    pc::headless::install();
    keys({Enter});
    openPicker();
    key(Enter);
    letItWork();
    r = session(folder);
    EXPECT_EQ(text(5, 3, 29), "\"Don't stop\" -- caf\u00e9... ?1 \u0398 ");
    EXPECT_EQ(attr(2, 4), 11);
    EXPECT_EQ(row(24), "  File Spec: " + folder.dir() + "a.txt" + std::string(67 - folder.dir().size() - 5, ' '));

    // A Ctrl-Z ends the text, also where it follows bytes the preview passes
    // over, and as the first byte of the next block.
    const std::string endings[] = {"Shown\x01\x1AHidden\n", "Shown" + std::string(65536 - 5, '\x01') + "\x1AHidden\n"};
    for (const std::string& bytes : endings) {
        TempFolder other;
        testing::write(other, "b.txt", bytes);
        pc::headless::install();
        keys({Enter});
        openPicker();
        key(Enter);
        letItWork();
        r = session(other);
        ASSERT_TRUE(r.scriptRanDry);
        EXPECT_EQ(text(5, 3, 6), "Shown ");
        EXPECT_FALSE(shows("Hidden")) << r.failure;
    }
}

TEST_F(Session, EvaluateWithoutADocument) {
    keys({Enter, Right, Enter, Enter});
    auto r = session(folder);
    ASSERT_TRUE(r.scriptRanDry);
    EXPECT_EQ(text(24, 32, 18), "File not selected.");
    EXPECT_EQ(attr(24, 1), 79);
    EXPECT_EQ(text(1, 9, 15), "Continue       ");
    ASSERT_FALSE(pc::headless::tones().empty());
    EXPECT_EQ(pc::headless::tones().back().frequency_hz, 800);
}

TEST_F(Session, ChangeDirectory) {
    std::filesystem::create_directory(folder.path / "sub");
    testing::write(folder, "sub/inner.txt", testing::tenWordSentences(10) + "\n");
    testing::write(folder, "top.txt", testing::tenWordSentences(10) + "\n");

    // The dialog, and a path that is not there.
    keys({Enter, Enter, Enter, CtrlEnd});
    pc::headless::type("missing/path");
    key(Enter);
    auto r = session(folder);
    ASSERT_TRUE(r.scriptRanDry);
    EXPECT_EQ(text(24, 34, 13), "Invalid Path.");
    EXPECT_EQ(text(7, 23, 36), "Enter directory path and press  ◄─┘ ");

    pc::headless::install();
    keys({Enter, Enter, Enter, CtrlEnd});
    pc::headless::type("missing/path");
    keys({Enter, Esc});
    r = session(folder);
    EXPECT_EQ(text(10, 11, static_cast<int>(folder.dir().size())), folder.dir());
    EXPECT_EQ(text(10, 11 + static_cast<int>(folder.dir().size()), 1), "░");
    EXPECT_EQ(attr(10, 11), 79);
    EXPECT_TRUE(pc::textScreen().cursorVisible);

    // An empty path.
    pc::headless::install();
    keys({Enter, Enter, Enter, CtrlEnd, Enter});
    r = session(folder);
    EXPECT_EQ(text(24, 34, 13), "Invalid Path.");

    // A relative path: the new file spec line, the work area cleared, the
    // document no longer selected.
    pc::headless::install();
    keys({Enter});
    openPicker();
    key(Enter);
    letItWork();
    keys({Enter, Up, Enter, End});
    pc::headless::type("sub");
    keys({Enter, Esc});
    r = session(folder);
    ASSERT_TRUE(r.scriptRanDry);
    EXPECT_EQ(text(24, 3, 11 + static_cast<int>(folder.dir().size()) + 7), "File Spec: " + folder.dir() + "sub/*.*");
    EXPECT_FALSE(shows("Evaluation Sample"));
    EXPECT_FALSE(shows("the cat sat"));
    EXPECT_EQ(text(1, 9, 15), "Quit           ");
    pc::headless::install();
    keys({Enter});
    openPicker();
    key(Enter);
    letItWork();
    keys({Enter, Up, Enter, End});
    pc::headless::type("sub");
    keys({Enter, Esc, Right, Enter, Enter});
    r = session(folder);
    EXPECT_EQ(text(24, 32, 18), "File not selected.");

    pc::headless::install();
    keys({Enter, Enter, Enter, End});
    pc::headless::type("sub");
    keys({Enter, Esc, Esc, Enter});
    const std::string before = pc::dos::currentDirectory();
    r = session(folder);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 0);

    // The same directory again, written another way, keeps the selection.
    pc::headless::install();
    keys({Enter});
    openPicker();
    key(Enter);
    letItWork();
    keys({Enter, Up, Enter, CtrlEnd});
    pc::headless::type("../" + folder.path.filename().string() + "/./");
    keys({Enter, Esc, Right, Enter, Enter});
    letItWork();
    r = session(folder);
    EXPECT_TRUE(shows("top.txt Flesch Reading Ease")) << r.failure;
}

TEST_F(Session, StartUpDirectoryIsCurrentAfterQuit) {
    std::filesystem::create_directory(folder.path / "sub");
    keys({Enter, Enter, Enter, End});
    pc::headless::type("sub");
    keys({Enter, Esc, Esc, Enter});
    std::string after;
    {
        InFolder in(folder.dir());
        const auto r = pc::headless::run([] { runProgram(); });
        EXPECT_TRUE(r.exited);
        after = pc::dos::currentDirectory();
    }
    EXPECT_EQ(after, folder.dir());
}

TEST_F(Session, LineEditorAtFullWidth) {
    const std::string full = std::string(59, 'a') + "b";
    struct Edit {
        std::vector<uint16_t> keys;
        std::string result;
        uint16_t ending;
    };
    const Edit edits[] = {
        {{pc::key::forChar('Z'), Enter}, full, Enter},                              // after the text: ignored
        {{Left, pc::key::forChar('Z'), Enter}, std::string(59, 'a') + "Z", Enter},  // on position 60: replaces
        {{Home, pc::key::forChar('Z'), Enter}, "Z" + std::string(59, 'a'), Enter},  // inserts, the end is cut
        {{Home, Del, End, Backspace, Enter}, std::string(58, 'a'), Enter},
        {{CtrlEnd, Backspace, pc::key::forChar('q'), Enter}, "q", Enter},
        {{Home, Right, Right, pc::key::forChar('-'), Esc}, full, Esc},
        {{Home, Left, F2, Enter}, full, Enter},
    };
    for (const Edit& e : edits) {
        pc::headless::install();
        for (const uint16_t k : e.keys) key(k);
        std::string field = full;
        uint16_t ending = 0;
        pc::headless::run([&] {
            ending = editLine(field, 60, 11, 10);
            pc::exitProgram(0);
        });
        EXPECT_EQ(field, e.result);
        EXPECT_EQ(ending, e.ending);
    }
    EXPECT_EQ(beeps(), 1);  // F2
    // The field as drawn: the text, then light shade up to the width.
    pc::headless::install();
    keys({CtrlEnd, pc::key::forChar('x')});
    std::string field = full;
    pc::headless::run([&] { editLine(field, 60, 11, 10); });
    EXPECT_EQ(text(10, 11, 3), "x░░");
    EXPECT_EQ(text(10, 70, 1), "░");
    EXPECT_EQ(pc::textScreen().cursorColumn, 11);
    EXPECT_EQ(beeps(), 0);
    pc::headless::install();
    keys({CtrlEnd, Backspace});
    pc::headless::run([&] { editLine(field, 60, 11, 10); });
    EXPECT_EQ(beeps(), 1);
}

std::string fileName(int i) { return "f" + zeroPadded(i, 3) + ".txt"; }

TEST_F(Session, PickerAroundFortyEightAndFortyNineFiles) {
    for (int i = 1; i <= 49; ++i) testing::write(folder, fileName(i), "x");
    keys({Enter});
    openPicker();
    for (int i = 0; i < 48; ++i) key(Right);
    auto r = goldenSession(folder);
    ASSERT_TRUE(r.scriptRanDry);
    testing::expectScreen("picker_scrolled.txt");
    EXPECT_EQ(beeps(), 0);

    // Back with Left from the top row's first name scrolls down again.
    pc::headless::install();
    keys({Enter});
    openPicker();
    for (int i = 0; i < 48; ++i) key(Right);
    keys({Up, Up, Up, Up, Up, Up, Up, Up, Up, Up, Up, Left});
    r = session(folder);
    EXPECT_EQ(text(19, 38, 3), "004");
    EXPECT_EQ(text(7, 12, 8), "f001.txt");
    EXPECT_EQ(text(7, 57, 8), "f004.txt");
    EXPECT_EQ(attr(7, 57), 11);
    EXPECT_EQ(text(18, 12, 8), "f045.txt");

    // Down from the last row moves to the first name of the row below.
    pc::headless::install();
    keys({Enter});
    openPicker();
    for (int i = 0; i < 11; ++i) key(Down);
    keys({Right, Down});
    r = session(folder);
    EXPECT_EQ(text(19, 38, 3), "049");
    EXPECT_EQ(attr(18, 12), 11);
    EXPECT_EQ(text(18, 27, 8), "        ");

    std::filesystem::remove(folder.path / fileName(49));
    pc::headless::install();
    keys({Enter});
    openPicker();
    for (int i = 0; i < 48; ++i) key(Right);
    keys({Down});
    r = session(folder);
    EXPECT_EQ(text(19, 32, 17), " File 048 of 048 ");
    EXPECT_EQ(text(7, 12, 8), "f001.txt");
    EXPECT_EQ(attr(18, 57), 11);
    EXPECT_EQ(beeps(), 2);
}

TEST_F(Session, PickerCounterAndEdges) {
    for (int i = 1; i <= 7; ++i) testing::write(folder, fileName(i), "x");
    keys({Enter});
    openPicker();
    keys({Left, Up});
    auto r = session(folder);
    EXPECT_EQ(text(19, 32, 17), " File 001 of 007 ");
    EXPECT_EQ(text(6, 32, 17), " Select Document ");
    EXPECT_EQ(attr(19, 32), 127);
    EXPECT_EQ(text(1, 9, 15), "File Menu      ");
    EXPECT_EQ(beeps(), 2);
    pc::headless::install();
    keys({Enter});
    openPicker();
    keys({Right, Down, Down});
    r = session(folder);
    EXPECT_EQ(text(19, 38, 3), "006");
    EXPECT_EQ(text(8, 27, 8), "f006.txt");
    EXPECT_EQ(attr(8, 27), 11);
    EXPECT_EQ(beeps(), 1);
}

TEST_F(Session, PickerListsTextFilesInByteOrder) {
    testing::write(folder, "A.EXE", "x");
    testing::write(folder, "B.ZIP", "x");
    testing::write(folder, "NOTES.Exe", "x");
    testing::write(folder, ".hidden", "x");
    std::filesystem::create_directory(folder.path / "dir.txt");
    keys({Enter});
    openPicker();
    auto r = session(folder);
    EXPECT_EQ(text(24, 31, 20), "No text files found.");

    testing::write(folder, "README", "x");
    testing::write(folder, "A1.TXT", "x");
    testing::write(folder, "A.TXT", "x");
    testing::write(folder, "1.TXT", "x");
    testing::write(folder, "a-very-long-file-name.txt", "x");
    pc::headless::install();
    keys({Enter});
    openPicker();
    r = goldenSession(folder);
    testing::expectScreen("picker.txt");

    // The long name is opened whole.
    pc::headless::install();
    keys({Enter});
    openPicker();
    keys({Down, Enter});
    letItWork();
    r = session(folder);
    EXPECT_TRUE(shows("File Spec: " + folder.dir() + "a-very-long-file-name.txt")) << r.failure;
}

TEST_F(Session, EmptyDirectory) {
    keys({Enter});
    openPicker();
    auto r = session(folder);
    EXPECT_EQ(text(24, 18, 45), "No files found on current drive or directory.");
}

TEST_F(Session, MonochromeDisplay) {
    testing::write(folder, "cats.txt", testing::tenWordSentences(10) + "\n");
    pc::textScreen().adapter = pc::Adapter::Monochrome;
    keys({Enter});
    openPicker();
    key(Enter);
    letItWork();
    evaluateWith(0);
    auto r = session(folder);
    ASSERT_TRUE(r.scriptRanDry);
    EXPECT_EQ(text(10, 15, 2), "▓▓");
    EXPECT_EQ(attr(10, 15), 112);
    EXPECT_EQ(attr(2, 25), 15);
    EXPECT_EQ(pc::textScreen().cursorStart, 6);  // the start-up shape, untouched until exit
}

// ----------------------------------------------------------------- bad input
TEST_F(Session, BinaryAndEmptyFiles) {
    // An executable's start: a header, then runs of zero bytes.
    std::string binary =
        "\x7F"
        "ELF\x02\x01\x01";
    binary += std::string(300, '\0');
    for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 37) & 0xFF);
    testing::write(folder, "binary.txt", binary);
    testing::write(folder, "empty.txt", "");
    keys({Enter});
    openPicker();
    key(Enter);
    letItWork();
    evaluateWith(0);
    auto r = session(folder);
    ASSERT_TRUE(r.scriptRanDry);
    EXPECT_TRUE(shows("No Punctuation or not an ASCII file suitable for evaluation.")) << r.failure;

    pc::headless::install();
    keys({Enter});
    openPicker();
    keys({Right, Enter});
    letItWork();
    evaluateWith(0);
    r = session(folder);
    ASSERT_TRUE(r.scriptRanDry);
    EXPECT_TRUE(shows("File sample less than 100 words.  Cannot Evaluate.")) << r.failure;
}

TEST_F(Session, HundredWordsWithoutASentenceAreRejected) {
    std::string words;
    for (int i = 0; i < 60; ++i) words += "Go. Now! ";
    testing::write(folder, "bits.txt", words);
    keys({Enter});
    openPicker();
    key(Enter);
    letItWork();
    evaluateWith(0);
    auto r = session(folder);
    EXPECT_TRUE(shows("No Punctuation or not an ASCII file suitable for evaluation.")) << r.failure;
}

TEST_F(Session, HugeFileOfZeroBytes) {
    const std::filesystem::path big = folder.path / "zeros.txt";
    { std::ofstream(big).put('\0'); }
    std::filesystem::resize_file(big, 400u * 1024u * 1024u);
    // Esc ends the preview at once; the menu bar answers next.
    keys({Enter});
    openPicker();
    keys({Enter, Esc, Right});
    auto r = session(folder);
    ASSERT_TRUE(r.scriptRanDry);
    EXPECT_EQ(attr(2, 25), 11);
    EXPECT_TRUE(shows("Evaluation Sample of " + folder.dir() + "zeros.txt"));

    // Read to its end, and evaluated: rejected after one block.
    pc::headless::install();
    keys({Enter});
    openPicker();
    key(Enter);
    letItWork();
    evaluateWith(0);
    r = session(folder);
    EXPECT_TRUE(shows("No Punctuation or not an ASCII file suitable for evaluation.")) << r.failure;
}

TEST_F(Session, FileDeletedAfterTheListing) {
    testing::write(folder, "gone.txt", "x");
    pc::headless::install();
    key(Enter);
    auto r = pc::headless::run([&] {
        shell = ShellState{};
        initScreen();
        shell.currentDirectory = folder.dir();
        bool reported = false;
        const auto list = listDocuments(folder.dir(), reported);
        std::filesystem::remove(folder.path / "gone.txt");
        pickDocument(list);
    });
    ASSERT_TRUE(r.scriptRanDry);
    EXPECT_EQ(text(24, 29, 24), "File gone.txt Not Found.");
    EXPECT_EQ(attr(24, 29), 79);

    // Once acknowledged, the preview has nothing to read or close: no second
    // message for the same failure, and no document left to evaluate.
    key(Esc);
    r = pc::headless::run([&] {
        showSamplePreview();
        readKey();
    });
    EXPECT_FALSE(r.scriptRanDry);
    EXPECT_EQ(pc::headless::eventsLeft(), 0u);
    EXPECT_FALSE(shell.fileSelected);
    EXPECT_FALSE(shows("Not Open"));
    EXPECT_TRUE(shows("Evaluation Sample of " + folder.dir() + "gone.txt"));
}

TEST_F(Session, ErrorMessages) {
    shell = ShellState{};
    shell.fileMask = "NAME.TXT";
    shell.currentDrive = "/media/usb/";
    EXPECT_EQ(errorMessage(2), "File NAME.TXT Not Found.");
    EXPECT_EQ(errorMessage(3), "Invalid Path.");
    EXPECT_EQ(errorMessage(152), "/media/usb/ Drive NOT Ready.  Please insert a disk.");
    EXPECT_EQ(errorMessage(206), "Unknown DOS Error Number : 206.");
    EXPECT_EQ(errorMessage(5), "Access denied to File NAME.TXT.");

    // Shown on the message line, cut to 50 characters; nothing when no code
    // is pending.
    keys({Space, Esc});
    bool first = false;
    bool second = true;
    shell.fileMask = std::string(60, 'n') + ".txt";
    pc::headless::run([&] {
        initScreen();
        pc::dos::setError(2);
        first = reportIoError();
        second = reportIoError();
        readKey();
    });
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(beeps(), 1);  // the Space before Esc
    EXPECT_EQ(pc::headless::tones().front().frequency_hz, 800);

    pc::headless::install();
    pc::dos::setError(2);
    auto r = pc::headless::run([] {
        initScreen();
        reportIoError();
    });
    // A long name is cut with "~" and the message keeps its own end.
    const std::string cutMessage = "File " + std::string(16, 'n') + "~" + std::string(13, 'n') + ".txt Not Found.";
    EXPECT_EQ(text(24, 16, 50), cutMessage);
    EXPECT_EQ(text(24, 15, 1), " ");
    EXPECT_EQ(text(1, 9, 15), "Continue       ");

    // The message line itself cuts at 70.
    pc::headless::install();
    r = pc::headless::run([] {
        initScreen();
        messageLine(std::string(80, 'm'));
    });
    EXPECT_EQ(text(24, 6, 70), std::string(70, 'm'));
    EXPECT_EQ(text(24, 76, 1), " ");
}

TEST_F(Session, DirectoryLongerThanThePathField) {
    std::filesystem::path deep = folder.path;
    for (int i = 0; i < 4; ++i) deep /= "a-rather-long-directory-name-" + std::to_string(i);
    std::filesystem::create_directories(deep);
    const std::string deepDir = deep.string() + "/";
    // Enter on the untouched, cut field changes nothing and reports nothing.
    keys({Enter, Enter, Enter, Enter, Esc, Right});
    {
        InFolder in(deepDir);
        const auto r = pc::headless::run([] { runProgram(); });
        EXPECT_TRUE(r.scriptRanDry);
    }
    EXPECT_FALSE(shows("Invalid Path."));
    EXPECT_EQ(attr(2, 25), 11);
    const std::string spec = deepDir + "*.*";
    EXPECT_TRUE(shows("File Spec: " + spec.substr(0, 29) + "~" + spec.substr(spec.size() - 30)));
    // ".." from there goes one level up.
    pc::headless::install();
    keys({Enter, Enter, Enter, CtrlEnd});
    pc::headless::type("..");
    keys({Enter, Esc});
    {
        InFolder in(deepDir);
        pc::headless::run([] { runProgram(); });
    }
    EXPECT_EQ(shell.currentDirectory, deep.parent_path().string() + "/");
}

// The field holds the whole path, scrolled in its 60 columns: an edit
// changes the real path, and the cursor stays in the field.
TEST_F(Session, ALongPathIsEditedWhole) {
    std::filesystem::path deep = folder.path;
    for (int i = 0; i < 4; ++i) deep /= "a-rather-long-directory-name-" + std::to_string(i);
    std::filesystem::create_directories(deep);
    const std::string deepDir = deep.string() + "/";
    const int length = static_cast<int>(deepDir.size());
    ASSERT_GT(length, 60);
    const auto inDeep = [&] {
        InFolder in(deepDir);
        return pc::headless::run([] { runProgram(); });
    };
    // At the start the end shows, the cursor after it; Home shows the start.
    keys({Enter, Enter, Enter});
    inDeep();
    EXPECT_EQ(text(10, 11, 60), deepDir.substr(static_cast<size_t>(length - 59)) + "░");
    EXPECT_EQ(pc::textScreen().cursorColumn, 10 + 59);
    pc::headless::install();
    keys({Enter, Enter, Enter, Home});
    inDeep();
    EXPECT_EQ(text(10, 11, 60), deepDir.substr(0, 60));
    EXPECT_EQ(pc::textScreen().cursorColumn, 10);
    // Right to the middle and on: the field follows the cursor.
    pc::headless::install();
    keys({Enter, Enter, Enter, Home});
    for (int i = 0; i < 70; ++i) key(Right);
    inDeep();
    EXPECT_EQ(text(10, 11, 60), deepDir.substr(11, 60));
    EXPECT_EQ(pc::textScreen().cursorColumn, 10 + 59);
    // The last folder's name taken off: its parent becomes current.
    pc::headless::install();
    keys({Enter, Enter, Enter});
    const std::string last = deep.filename().string() + "/";
    for (size_t i = 0; i < last.size(); ++i) key(Backspace);
    keys({Enter, Esc});
    inDeep();
    EXPECT_EQ(text(24, 1, 80).find("Invalid Path."), std::string::npos);
    EXPECT_EQ(shell.currentDirectory, deep.parent_path().string() + "/");
}

TEST_F(Session, DirectoryWithoutReadPermission) {
    std::filesystem::create_directory(folder.path / "locked");
    chmod((folder.path / "locked").c_str(), 0311);
    chmod(folder.path.c_str(), 0755);
    const std::string locked = folder.dir() + "locked/";
    // As root every directory can be read: the session runs as nobody then.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        pc::headless::install();
        keys({Enter});
        openPicker();
        InFolder in(locked);
        const auto r = pc::headless::run([] { runProgram(); });
        _exit(r.scriptRanDry && shows("Access denied to File *.*.") ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// ------------------------------------------------------- start points
pc::headless::RunResult sessionFrom(const StartPoint& start) {
    return pc::headless::run([&] { runProgram(start); });
}

TEST_F(Session, StartsWithTheDocumentGiven) {
    testing::write(folder, "cats.txt", testing::tenWordSentences(10) + "\n");
    TempFolder elsewhere;
    // Past the title screen: selected and previewed, as if picked; the
    // evaluation needs no pick.
    keys({Enter});
    letItWork();
    keys({Right, Enter, Enter});
    letItWork();
    {
        InFolder in(elsewhere.dir());
        auto r = sessionFrom({folder.dir(), "cats.txt"});
        ASSERT_TRUE(r.scriptRanDry) << r.failure;
    }
    EXPECT_TRUE(shows("cats.txt Flesch Reading Ease"));
    EXPECT_EQ(shell.currentDirectory, folder.dir());
    pc::headless::install();
    keys({Enter});
    letItWork();
    auto r = sessionFrom({folder.dir(), "cats.txt"});
    EXPECT_EQ(text(3, 3, 29), "Evaluation Sample of " + folder.dir().substr(0, 8));
    EXPECT_EQ(text(5, 3, 11), "the cat sat");
    EXPECT_TRUE(shows("File Spec: " + folder.dir() + "cats.txt"));
    EXPECT_EQ(text(1, 9, 15), "Quit           ");

    // A document that is not there: the message a pick would give, and
    // nothing selected.
    pc::headless::install();
    keys({Enter});
    r = sessionFrom({folder.dir(), "missing.txt"});
    EXPECT_TRUE(shows("File missing.txt Not Found.")) << r.failure;
    pc::headless::install();
    keys({Enter, Esc, Right, Enter, Enter});
    r = sessionFrom({folder.dir(), "missing.txt"});
    EXPECT_TRUE(shows("File not selected.")) << r.failure;

    // Something there that is not a regular file: refused unopened (a FIFO
    // would wait for a writer) with the access message, never "Not Found"
    // or a drive to insert.
    ASSERT_EQ(mkfifo((folder.dir() + "pipe").c_str(), 0600), 0);
    const int socketFd = testing::boundSocket(folder.dir() + "socket");
    ASSERT_GE(socketFd, 0);
    for (const char* special : {"pipe", "socket"}) {
        pc::headless::install();
        keys({Enter});
        r = sessionFrom({folder.dir(), special});
        EXPECT_NE(testing::row(24).find("Access denied to File " + std::string(special) + "."), std::string::npos)
            << r.failure;
    }
    close(socketFd);

    // A directory: the picker lists it; Quit goes back to where it began.
    std::filesystem::create_directory(folder.path / "sub");
    testing::write(folder, "sub/inner.txt", "x");
    pc::headless::install();
    keys({Enter});
    openPicker();
    keys({Esc, Esc, Esc, Enter});
    {
        InFolder in(elsewhere.dir());
        r = sessionFrom({folder.dir() + "sub/", ""});
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(pc::dos::currentDirectory(), elsewhere.dir());
    }
    pc::headless::install();
    keys({Enter});
    openPicker();
    r = sessionFrom({folder.dir() + "sub/", ""});
    EXPECT_TRUE(shows("inner.txt")) << r.failure;
    EXPECT_TRUE(shows("File Spec: " + folder.dir() + "sub/*.*"));
}

// Names that the cut would make alike show where they differ.
TEST_F(Session, DatedNamesInThePickerLookApart) {
    for (const char* name : {"report-2024-01.txt", "report-2025-01.txt", "report-2025-02.txt"})
        testing::write(folder, name, testing::tenWordSentences(10) + "\n");
    keys({Enter});
    openPicker();
    session(folder);
    EXPECT_EQ(text(7, 12, 59), "repor~4-01.txt repor~5-01.txt report~-02.txt" + std::string(15, ' '));
}

TEST_F(Session, LongNamesThatShareAStartStayApart) {
    testing::write(folder, "changelog.Debian", testing::tenWordSentences(10) + "\n");
    testing::write(folder, "changelog.Debian.gz", "\x1f\x8b gzip bytes, not text\n");
    keys({Enter});
    openPicker();
    auto r = session(folder);
    EXPECT_EQ(text(7, 12, 30), "change~.Debian change~bian.gz ");
    // The one picked is the one opened.
    pc::headless::install();
    keys({Enter});
    openPicker();
    keys({Right, Enter});
    letItWork();
    r = session(folder);
    ASSERT_TRUE(r.scriptRanDry) << r.failure;
    EXPECT_TRUE(shows("File Spec: " + folder.dir() + "changelog.Debian.gz"));
    EXPECT_TRUE(shows("gzip bytes"));
}

}  // namespace
}  // namespace verbomat
