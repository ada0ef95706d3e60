// verbomat on a monochrome display, as a terminal without colours shows it:
// every character that shows on the PC (foreground unlike background) must
// still show through the terminal's monochrome looks.
#include "test_support.hpp"
#include "verbomat/shell/shell.hpp"

#include "pc/pc.hpp"
#include "pc/terminal/colours.hpp"

#include <initializer_list>
#include <string>

namespace verbomat {
namespace {

using namespace pc::key;

// Cells that carry a glyph the PC would show, but the terminal blanks.
std::string hiddenCells() {
    std::string hidden;
    for (int row = 0; row < pc::textRows; ++row) {
        for (int column = 0; column < pc::textColumns; ++column) {
            const pc::Cell c = pc::textScreen().cells[row][column];
            const bool glyph = c.ch != ' ' && c.ch != 0 && c.ch != 255;
            const bool showsOnPc = (c.attr & 0x0F) != ((c.attr >> 4) & 0x07);
            if (!glyph || !showsOnPc) continue;
            if (pc::terminal::lookOf(c.attr, pc::terminal::ColourDepth::Monochrome).invisible) {
                hidden += " " + std::to_string(row + 1) + ":" + std::to_string(column + 1);
            }
        }
    }
    return hidden;
}

TEST(Monochrome, EveryShownCharacterStaysVisible) {
    struct Screen {
        const char* name;
        std::initializer_list<uint16_t> keys;
        const char* mustShow;
    };
    // From the title screen: Enter reaches the menu bar on File.
    const Screen screens[] = {
        {"report", {Enter, Enter, Down, Enter, Enter, 0, Right, Enter, Enter, 0}, "VERBOMAT Comment"},
        {"picker", {Enter, Enter, Down, Enter}, "cats.txt"},
        {"about", {Enter, Left, Left, Enter, Enter}, "VERBOMAT -- Version"},
        {"change directory", {Enter, Enter, Enter}, "Enter directory path"},
    };
    testing::TempFolder folder;
    testing::write(folder, "cats.txt", testing::tenWordSentences(10) + "\n");
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.name);
        pc::headless::install();
        pc::textScreen().adapter = pc::Adapter::Monochrome;
        for (uint16_t k : s.keys) {
            if (k == 0) {
                // Let the preview or the evaluation finish before the next key.
                pc::headless::wait(10);
                pc::headless::wait(10);
            } else {
                pc::headless::key(k);
            }
        }
        testing::InFolder in(folder.dir());
        const auto r = pc::headless::run([] { runProgram(); });
        ASSERT_TRUE(r.scriptRanDry) << r.failure;
        ASSERT_TRUE(testing::shows(s.mustShow)) << pc::headless::screenText();
        EXPECT_EQ(hiddenCells(), "") << pc::headless::screenText();
    }
}

}  // namespace
}  // namespace verbomat
