// The image display's pages, paging and beeps, and the font display's
// running text, pages and prompts, run as the program runs them.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "golden.hpp"
#include "in_directory.hpp"
#include "pc/dos.hpp"
#include "pc/headless/headless.hpp"
#include "pc/keys.hpp"
#include "psgallery/browser.hpp"
#include "screen_check.hpp"

namespace psgallery {
namespace {

namespace hl = pc::headless;
namespace key = pc::key;
using testing::Bytes;
using enum PsFileType;

// The page is a grid of three by three pictures, filled row by row, 92 pixels apart across and 63
// down. Cell 5 is column 2 of row 1, at (228, 84).
int cellX(int k) { return 44 + 92 * (k % 3); }
int cellY(int k) { return 21 + 63 * (k / 3); }

// Cell k shows picture first + k, or is black after the last picture.
void expectPage(int first, int count) {
    // The empty area starts 8 pixels above the picture to take in the caption line. It may reach
    // into the next cell on the right, which must be empty too, since cells fill in order.
    for (int k = 0; k < 9; ++k) {
        const int n = first + k;
        if (n <= count) EXPECT_TRUE(testing::showsPicture(cellX(k), cellY(k), n)) << "cell " << k << " picture " << n;
        else EXPECT_TRUE(testing::blackArea(cellX(k), cellY(k) - 8, cellX(k) + 98, cellY(k) + 54)) << "cell " << k;
    }
}

// Counts the tones of 700 Hz and 100 ms, and fails the test if any other tone was sounded, so the
// number returned stands for all of them.
size_t beeps() {
    size_t count = 0;
    for (const hl::Tone& t : hl::tones()) count += t.frequency_hz == 700 && t.duration_ms == 100;
    EXPECT_EQ(count, hl::tones().size());
    return count;
}

using ImagePaging = testing::InDirectory;

// A key beeps when it leaves the page as it is. Right moves by 1, Down by 3 and PgDn by 9, while
// End goes to the last full page: 30 - 8 = 22. With 10 pictures PgDn reaches picture 10 alone, and
// a second PgDn falls back to the full page at 2, a change and so silent. Enter and Space do
// nothing here and beep.
TEST_F(ImagePaging, SinglePictureStepsBeepAtTheEnds) {
    const struct {
        int count;
        std::vector<uint16_t> keys;
        int first;
        size_t beeps;
    } cases[] = {
        {9, {key::Right}, 1, 1},
        {9, {key::PgDn, key::Home, key::End, key::Up, key::Down}, 1, 5},
        {10, {key::Right}, 2, 0},
        {10, {key::Right, key::Right}, 3, 0},
        {10, {key::End}, 2, 0},
        {10, {key::PgDn}, 10, 0},
        {10, {key::PgDn, key::PgDn}, 2, 0},
        {30, {key::Up}, 1, 1},
        {30, {key::Down}, 4, 0},
        {30, {key::Down, key::Home}, 1, 0},
        {30, {key::End}, 22, 0},
        {30, {key::End, key::PgDn}, 22, 1},
        {30, {key::Enter, key::Space}, 1, 2},
        {0, {key::Down, key::Home}, 1, 2},
    };
    for (const auto& c : cases) {
        hl::install();
        // Takes away the pictures of the case before, so that a smaller library cannot inherit
        // any. On the first pass there is no such file, which remove() accepts.
        std::filesystem::remove(dir + "LIB.DAT");
        testing::writeOldPs(dir, "LIB", c.count);
        for (const uint16_t k : c.keys) hl::key(k);
        const hl::RunResult r = runProgram();
        ASSERT_TRUE(r.scriptRanDry) << r.failure;
        // The cases share their assertions, so the trace names the picture count and key count of
        // the one that failed.
        SCOPED_TRACE(::testing::Message() << c.count << " pictures, " << c.keys.size() << " keys");
        EXPECT_TRUE(testing::showsText(44, 1, "LIB:  " + std::to_string(c.count) + " images", 0, 2));
        expectPage(c.first, c.count);
        EXPECT_EQ(beeps(), c.beeps);
    }
}

TEST_F(ImagePaging, TheMouseClickIsEnterAndBeeps) {
    // The only library in the directory opens at once, so the mouse events go to the image display
    // and not to the browser.
    testing::writeOldPs(dir, "LIB", 30);
    hl::setMouse(true);
    hl::mouse(1);
    hl::mouse(0);
    hl::mouse(0);  // both read while the release is awaited
    hl::mouse(0);
    // The movement becomes a Down and turns the page from picture 1 to 4. If waiting for the
    // release took one event too many, this one would be lost and the page would stay at 1.
    hl::mouse(0, 0, 16);  // one step down
    const hl::RunResult r = runProgram();
    ASSERT_TRUE(r.scriptRanDry) << r.failure;
    EXPECT_EQ(beeps(), 1u);
    EXPECT_EQ(hl::eventsLeft(), 0u);
    expectPage(4, 30);
}

TEST_F(ImagePaging, EscNeverBeepsReturnsOnce) {
    testing::writeOldPs(dir, "LIB", 9);
    // The first Esc leaves the image display for the browser and the second ends the program. An
    // Esc that counted twice would end it too early, with a key left over.
    hl::keys({key::Esc, key::Esc});
    const hl::RunResult r = runProgram();
    ASSERT_TRUE(r.exited) << r.failure;
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(beeps(), 0u);
    EXPECT_EQ(pc::cgaScreen().videoMode, 3);
    // Leaving must also close the library's files, hence the count of open handles.
    EXPECT_EQ(pc::dos::openHandleCount(), 0);
}

TEST_F(ImagePaging, AnImagePageWithItsCaptions) {
    testing::writeBytes(dir + "ANIMALS.DAT", testing::pictureRecords(12, 572, 0));
    Bytes names = testing::nameFile(12);
    // The third name needs its length given, since a plain literal would end at the zero byte. The
    // first has 14 characters and tests the cut to 11.
    const std::string special[3] = {"ABCDEFGHIJKLMN", "CAT", std::string("NE\0W", 4)};
    for (int i = 0; i < 3; ++i) {
        const Bytes record = testing::nameRecord(special[i]);
        // Name records are 16 bytes long, so the first three of the twelve are replaced in place
        // and PICTURE 4 onwards keep their names.
        std::copy(record.begin(), record.end(), names.begin() + 16 * i);
    }
    testing::writeBytes(dir + "ANIMALS.NAM", names);
    const hl::RunResult r = runProgram();
    ASSERT_TRUE(r.scriptRanDry) << r.failure;
    EXPECT_TRUE(testing::showsText(44, 13, "ABCDEFGHIJK", 3, 2));
    EXPECT_TRUE(testing::showsText(136, 76 - 63, "CAT        ", 3, 2));
    // A zero byte inside a name acts as a line break: what follows goes on at x = 0, 8 pixels
    // lower. Of the 11 cells, NE and the zero take 3, which leaves W and 7 blanks.
    EXPECT_TRUE(testing::showsText(228, 13, "NE", 3, 2));
    EXPECT_TRUE(testing::showsText(0, 21, "W       ", 3, 2));  // after the zero byte
    EXPECT_TRUE(testing::showsText(44, 76, "PICTURE 4  ", 3, 2));
    testing::expectGolden("image_page.pgm");
}

// Codes the font display draws, in order.
std::vector<int> drawnCodes() {
    std::vector<int> codes;
    // From the 90 codes 33 to 122 six are left out, 64, 91 to 94 and 96, which leaves 84. The
    // underscore, 95, is drawn.
    for (int c = 33; c <= 122; ++c)
        if (c != 64 && (c < 91 || c > 94) && c != 96) codes.push_back(c);
    return codes;
}

using FontPages = testing::InDirectory;

TEST_F(FontPages, RunningTextFillsFiveLinesThenAsksForAKey) {
    testing::writeBytes(dir + "BIG.PFN", testing::fontFile(PsFileType::OldPsFont, 20, 30));
    // Space answers the prompt under the first page. The other 24 characters fit on the second, so
    // its prompt is the one that offers to return.
    hl::key(key::Space);
    const hl::RunResult r = runProgram();
    ASSERT_TRUE(r.scriptRanDry) << r.failure;
    EXPECT_EQ(drawnCodes().size(), 84u);
    // Page two opens with the 61st drawn character.
    EXPECT_TRUE(testing::showsScaledGlyph(4, 26, drawnCodes()[60], 20, 30));
    // The next character starts 25 pixels on: 20 for the character and a gap of 5.
    EXPECT_TRUE(testing::showsScaledGlyph(29, 26, drawnCodes()[61], 20, 30));
    EXPECT_TRUE(testing::showsText(160 - 4 * 23, 192, "Press any key to return", 2, 0));
}

TEST_F(FontPages, TheFirstPage) {
    testing::writeBytes(dir + "BIG.PFN", testing::fontFile(PsFileType::OldPsFont, 20, 30));
    const hl::RunResult r = runProgram();
    ASSERT_TRUE(r.scriptRanDry) << r.failure;
    const std::vector<int> codes = drawnCodes();
    // Twelve characters fit on a line: the twelfth covers x = 279 to 298, and a thirteenth would
    // end at 323, off the screen. Lines are 30 + 2 pixels apart, so line and column give the index
    // as 12 * line + i.
    for (int line = 0; line < 5; ++line)
        for (int i = 0; i < 12; ++i)
            EXPECT_TRUE(testing::showsScaledGlyph(4 + 25 * i, 26 + 32 * line, codes[12 * line + i], 20, 30))
                << "line " << line << " character " << i;
    EXPECT_TRUE(testing::showsText(160 - 4 * 19, 192, "More--Press any key", 2, 0));
    EXPECT_TRUE(testing::showsText(160 - 4 * 14, 16, "BIG  Old PSfnt", 2, 0));
    EXPECT_TRUE(testing::showsText(160 - 4 * 28, 3, "Brightleaf's PS Font Display", 2, 3));
    testing::expectGolden("font_page.pgm");
}

TEST_F(FontPages, EscAtPromptLeavesUpStartsOver) {
    testing::writeBytes(dir + "BIG.PNF", testing::fontFile(PsFileType::NewPsFont, 20, 30));
    // A second file keeps BIG from opening by itself, so that Esc at the prompt has a browser to
    // return to.
    testing::writeBytes(dir + "OTHER.PFN", testing::fontFile(PsFileType::OldPsFont, 8, 8));
    hl::keys({key::Right, key::Enter, key::Esc});  // BIG is first: Esc at its prompt
    hl::keys({key::Enter, key::Up});               // again, Up at the prompt
    const hl::RunResult r = runProgram();
    ASSERT_TRUE(r.scriptRanDry) << r.failure;
    // The 61st character was already due when the prompt came, so it is still drawn first on the
    // new page. Only then does Up take effect, and the text begins again with '!' and '"'.
    EXPECT_TRUE(testing::showsScaledGlyph(4, 26, drawnCodes()[60], 20, 30));
    EXPECT_TRUE(testing::showsScaledGlyph(29, 26, '!', 20, 30));
    EXPECT_TRUE(testing::showsScaledGlyph(54, 26, '"', 20, 30));
}

TEST_F(FontPages, GapsAndCharactersTooNarrowToDraw) {
    // secondX holds the gap: 4 + 20 + 5 = 29, 4 + 40 + 8 = 52, 4 + 3 + 1 = 8 and 4 + 8 + 2 = 14.
    // The gaps fit a quarter of the width, held between 1 and 8.
    const struct {
        int width;
        int height;
        int secondX;
    } cases[] = {{20, 30, 29}, {40, 10, 52}, {3, 8, 8}, {8, 8, 14}};
    for (const auto& c : cases) {
        hl::install();
        testing::writeBytes(dir + "F.PFN", testing::fontFile(PsFileType::OldPsFont, c.width, c.height));
        const hl::RunResult r = runProgram();
        ASSERT_TRUE(r.scriptRanDry) << r.failure;
        EXPECT_TRUE(testing::showsScaledGlyph(4, 26, '!', c.width, c.height)) << c.width;
        EXPECT_TRUE(testing::showsScaledGlyph(c.secondX, 26, '"', c.width, c.height)) << c.width;
    }
    // '"' one pixel wide takes no room; '#' two wide is drawn (its bitmap
    // emptied beyond the two columns) and takes two.
    Bytes font = testing::fontFile(PsFileType::OldPsFont, 8, 8);
    // Widths start at byte 4 and are indexed by code less 32, so '"' is entry 2 and '#' entry 3.
    // The bitmaps start at 384 with '!', 8 bytes each here, which puts '#' at 384 + 16. The mask
    // 0xC0 keeps its two left columns.
    font[4 + 2] = 1;
    font[4 + 3] = 2;
    for (int r = 0; r < 8; ++r) font[384 + 16 + r] &= 0xC0;
    testing::writeBytes(dir + "F.PFN", font);
    hl::install();
    const hl::RunResult r = runProgram();
    ASSERT_TRUE(r.scriptRanDry) << r.failure;
    EXPECT_TRUE(testing::showsScaledGlyph(4, 26, '!', 8, 8));
    // '#' stands at x = 14, where '"' would have been: 4 + 8 + a gap of 2. The table of shapes
    // starts at code 1, hence the - 1. Set bits must be black and the others white.
    const uint8_t* hash = font8x8.data() + ('#' - 1) * 8;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(pc::cgaPixel(14 + x, 26 + y), (hash[y] & (0x80 >> x)) ? 0 : 3) << x << "," << y;
    // 14 + 2 columns + a gap of 2 = 18, so the gap stays 2 even after a character narrower than
    // the rest.
    EXPECT_TRUE(testing::showsScaledGlyph(18, 26, '$', 8, 8));
}

}  // namespace
}  // namespace psgallery
