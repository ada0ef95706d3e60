// --export: every kind of library and both kinds of character set written
// and read back (the PNGs decoded with libpng, the BDF parsed), file names,
// the file a name belongs to, nothing replaced, short and failed exports.
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "pc/cp437.hpp"
#include "pc/dos.hpp"
#include "pc/testing/temp_folder.hpp"
#include "psgallery/export/export_library.hpp"
#include "psgallery/export/thumbnail.hpp"
#include "psgallery/formats/ps_font.hpp"
#include "support.hpp"

namespace psgallery {
namespace {

using testing::Bytes;
using enum PsFileType;
namespace fs = std::filesystem;

// ok is set only after the whole file has been decoded, so a missing or broken file comes back as
// false with the other fields not to be relied on.
struct DecodedPng {
    bool ok = false;
    int width = 0;
    int height = 0;
    int bitDepth = 0;
    int colourType = 0;
    std::vector<uint8_t> grey;  // one byte a pixel, 0 black
    std::map<std::string, std::string> texts;
    uint32_t perUnitX = 0;
    uint32_t perUnitY = 0;
};

DecodedPng decodePng(const std::string& path) {
    DecodedPng d;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return d;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // setjmp() returns 0 on the direct call. When libpng meets an error it jumps back here with
    // another value, which skips the block and goes on to the clean-up both paths share.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        d.width = static_cast<int>(png_get_image_width(png, info));
        d.height = static_cast<int>(png_get_image_height(png, info));
        d.bitDepth = png_get_bit_depth(png, info);
        d.colourType = png_get_color_type(png, info);
        int unit = 0;
        png_get_pHYs(png, info, &d.perUnitX, &d.perUnitY, &unit);
        // Packing spreads the bits over bytes but does not scale them, so white is 1 and not 255.
        // It has to be asked for before png_read_update_info(), which puts it into force.
        png_set_packing(png);  // one byte a pixel, 0 or 1
        png_read_update_info(png, info);
        d.grey.assign(static_cast<size_t>(d.width) * d.height, 0);
        for (int y = 0; y < d.height; ++y) png_read_row(png, d.grey.data() + static_cast<size_t>(y) * d.width, nullptr);
        // Text may also be stored after the picture data, so the texts are fetched only once the
        // file has been read to its end.
        png_read_end(png, info);
        png_textp texts = nullptr;
        const int count = png_get_text(png, info, &texts, nullptr);
        // libpng gives the length of an international text in itxt_length and leaves text_length
        // at 0; the other kinds use text_length. Taking whichever is set reads them all.
        for (int i = 0; i < count; ++i)
            d.texts[texts[i].key] =
                std::string(texts[i].text, texts[i].text_length ? texts[i].text_length : texts[i].itxt_length);
        d.ok = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return d;
}

std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    // A directory is read in no particular order, so the names are sorted before they are compared
    // with a list.
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A library of the kind with the captions, pictures numbered from 1.
void writeLibrary(const std::string& dir, const std::string& base, PsFileType type,
                  const std::vector<std::string>& captions, int headerCount = -1) {
    // The kind's own table entry decides the layout: whether there is a header, how long a record
    // is and which extensions the two files take. One helper can so build every kind of picture
    // library.
    const PsFileKind& kind = kindOf(type);
    const int count = static_cast<int>(captions.size());
    // A header is written only for kinds that have one. headerCount lets it state another number
    // than the pictures present, to make a library that is too short; the default of -1 states the
    // true count.
    Bytes data;
    if (kind.headerSize != 0)
        data = testing::libraryHeader(static_cast<uint16_t>(headerCount < 0 ? count : headerCount));
    const Bytes records = testing::pictureRecords(count, kind.recordSize, testing::bitmapOffsetOf(type));
    data.insert(data.end(), records.begin(), records.end());
    Bytes names;
    for (const std::string& caption : captions) {
        const Bytes record = testing::nameRecord(caption);
        names.insert(names.end(), record.begin(), record.end());
    }
    testing::writeBytes(dir + base + std::string(kind.dataExtension), data);
    testing::writeBytes(dir + base + std::string(kind.nameExtension), names);
}

// TearDown() runs after every test here and fails it if a library file is still open, so tests
// that open one themselves must close it.
class Export : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(pc::dos::openHandleCount(), 0); }
    // An empty target is passed on empty, which leaves the choice of folder to the export; any
    // other is taken inside the temporary folder. The result is the exit code: 0 for a complete
    // export, 1 otherwise.
    int exportFile(const std::string& file, const std::string& target, bool replace = false) {
        return exportLibrary(libraryOfFile(dir + file), target.empty() ? std::string() : dir + target, replace);
    }
    pc::testing::TempFolder folder{"psgallery-export"};
    // dir is initialised from folder, and members are built in the order of their declaration, so
    // it has to stay below.
    std::string dir = folder.dir();
};

TEST_F(Export, EveryKindOfLibraryRoundTripsBitForBit) {
    // "BIRD", a blank caption, CP437 letters and signs, a name to be made safe.
    const std::vector<std::string> captions{"BIRD", "",
                                            "Caf\x82 \x9c"
                                            "5",
                                            "a/b c.d"};
    // Each character outside the plain set becomes one underscore: the accented letter, the blank
    // and the currency sign make three in a row. The blank caption leaves the number alone,
    // without a dash.
    const std::vector<std::string> files{"001-BIRD.png", "002.png", "003-Caf___5.png", "004-a_b_c_d.png"};
    for (const PsFileKind& kind : psFileKinds) {
        if (!isPictureLibrary(kind.type)) continue;
        SCOPED_TRACE(std::string(kind.typeName));
        // The type's number goes into the base name and the output folder, so the kinds cannot
        // overwrite or mix with each other's files.
        const std::string base = "LIB" + std::to_string(static_cast<int>(kind.type));
        writeLibrary(dir, base, kind.type, captions);
        ASSERT_EQ(exportFile(base + std::string(kind.listedExtension), "out" + base), 0);
        const std::string out = dir + "out" + base + "/";
        ASSERT_EQ(filesIn(out), files);
        for (size_t i = 0; i < files.size(); ++i) {
            const DecodedPng png = decodePng(out + files[i]);
            ASSERT_TRUE(png.ok) << files[i];
            EXPECT_EQ(png.width, 88);
            EXPECT_EQ(png.height, 52);
            EXPECT_EQ(png.bitDepth, 1);
            EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_GRAY);
            // 6 pixels across take the space of 5 down, so a pixel is 5 wide and 6 high, as on the
            // PC's screen.
            EXPECT_EQ(png.perUnitX, 6u);
            EXPECT_EQ(png.perUnitY, 5u);
            // picture() builds the same bitmap that pictureRecords() stored under that number, and
            // numbers start at 1 while i starts at 0.
            const Bytes bits = testing::picture(static_cast<int>(i) + 1);
            for (int y = 0; y < 52; ++y)
                for (int x = 0; x < 88; ++x) {
                    // A row is 88 / 8 = 11 bytes with the leftmost pixel in the highest bit: pixel
                    // (10, 2) is byte 2 * 11 + 1 = 23, mask 0x80 >> 2 = 0x20. A set bit is ink and
                    // becomes black, 0.
                    const bool ink = bits[y * 11 + x / 8] & (0x80 >> (x % 8));
                    ASSERT_EQ(png.grey[y * 88 + x], ink ? 0 : 1) << files[i] << " at " << x << "," << y;
                }
            // The file name loses characters, so the full caption is kept in the PNG's Title as
            // UTF-8. A blank caption must give no Title at all, not an empty one.
            if (captions[i].empty()) EXPECT_EQ(png.texts.count("Title"), 0u);
            else EXPECT_EQ(png.texts.at("Title"), pc::cp437::textToUtf8(captions[i]));
        }
    }
}

TEST_F(Export, TheFileALibraryIsNamedBy) {
    writeLibrary(dir, "OLD", OldPs, {"A"});
    // Both libraries named BOTH use BOTH.PNM for their names, so the second call writes over the
    // first one's copy. That shared file is what makes the name ambiguous below.
    writeLibrary(dir, "BOTH", NewPs, {"A"});
    writeLibrary(dir, "BOTH", HiresPs, {"A"});
    writeLibrary(dir, "hires", HiresPs, {"A"});
    writeLibrary(dir, "SHAPE", PMaster, {"A"});
    testing::writeBytes(dir + "LONE.PNM", testing::nameFile(1));
    // A real PNG image has the same extension as one kind of library, so photo.png is given the
    // signature of a PNG and is told apart by its contents.
    Bytes photo{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    photo.resize(100, 1);
    testing::writeBytes(dir + "photo.png", photo);
    testing::writeBytes(dir + "notes.txt", {});
    testing::writeBytes(dir + "F.PNF", testing::fontFile(NewPsFont, 8, 8));
    using Problem = LibraryChoice::Problem;
    // Either file of a pair leads to the one the browser lists. BOTH.PNM fits two libraries and
    // reports the .POG first; LONE.PNM has no pictures beside it but still gets a listed name. For
    // a file of no known kind, or one that is not there, the name stays empty and the type None.
    const struct {
        const char* file;
        Problem problem;
        const char* listed;
        PsFileType type;
    } cases[] = {
        {"OLD.NAM", Problem::None, "OLD.NAM", OldPs},
        {"OLD.DAT", Problem::None, "OLD.NAM", OldPs},
        {"BOTH.POG", Problem::None, "BOTH.POG", NewPs},
        {"BOTH.PNG", Problem::None, "BOTH.PNG", HiresPs},
        {"BOTH.PNM", Problem::Ambiguous, "BOTH.POG", NewPs},
        {"hires.PNM", Problem::None, "hires.PNG", HiresPs},
        {"SHAPE.SDR", Problem::None, "SHAPE.SHP", PMaster},
        {"SHAPE.SHP", Problem::None, "SHAPE.SHP", PMaster},
        {"F.PNF", Problem::None, "F.PNF", NewPsFont},
        {"LONE.PNM", Problem::NoPictures, "LONE.POG", NewPs},
        {"photo.png", Problem::PngImage, "photo.png", HiresPs},
        {"notes.txt", Problem::NotPs, "", None},
        {"GONE.NAM", Problem::Missing, "", None},
    };
    for (const auto& c : cases) {
        const LibraryChoice choice = libraryOfFile(dir + c.file);
        EXPECT_EQ(choice.problem, c.problem) << c.file;
        // The directory is filled in for every case, also where the file is missing or of no use.
        EXPECT_EQ(choice.directory, dir) << c.file;
        EXPECT_EQ(choice.listedName, c.listed) << c.file;
        EXPECT_EQ(choice.type, c.type) << c.file;
    }
    // The other candidate is kept as well, so that both can be named when the choice is unclear.
    EXPECT_EQ(libraryOfFile(dir + "BOTH.PNM").otherName, "BOTH.PNG");
}

// Numbers get at least three digits, and more when the count needs them: 12 of 1000 becomes 0012,
// 1 of 999 stays 001. Letters, digits, '-' and '_' pass; each of the five bytes in the last
// caption, the dots included, turns into an underscore.
TEST(ExportNames, NumberedAndMadeSafe) {
    const struct {
        int n;
        int count;
        const char* caption;
        const char* name;
    } cases[] = {
        {1, 22, "House", "001-House.png"},      {7, 9, "", "007.png"},
        {12, 1000, "x", "0012-x.png"},          {1, 999, "a-b_C9", "001-a-b_C9.png"},
        {3, 3, "\x81\x01/..", "003-_____.png"},
    };
    for (const auto& c : cases) EXPECT_EQ(pictureFileName(c.n, c.count, c.caption), c.name);
}

// The BDF's characters by code: width, height, offset and bitmap rows.
struct BdfGlyph {
    int width = 0, height = 0, xOffset = 0, yOffset = 0, advance = 0;
    std::vector<std::string> rows;
};
struct Bdf {
    std::map<std::string, std::string> fields;  // first word -> rest of the line
    std::map<int, BdfGlyph> glyphs;
    // Stays at -1 if the text has no CHARS line, which no true count can be.
    int chars = -1;
};

// Reads line by line with two pieces of state: inBitmap, set between BITMAP and ENDCHAR, and code,
// which is below 0 until the first ENCODING. Lines before that go into the header fields; later
// ones with an unknown first word are passed over.
Bdf parseBdf(const std::string& text) {
    Bdf bdf;
    std::istringstream in(text);
    std::string line;
    BdfGlyph glyph;
    int code = -1;
    bool inBitmap = false;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        // Inside a bitmap every line is a row of hex digits and is kept as text. This test comes
        // first so that no row is taken for a keyword.
        if (inBitmap && word != "ENDCHAR") {
            glyph.rows.push_back(word);
            continue;
        }
        if (word == "ENCODING") words >> code;
        else if (word == "DWIDTH") words >> glyph.advance;
        else if (word == "BBX") words >> glyph.width >> glyph.height >> glyph.xOffset >> glyph.yOffset;
        else if (word == "BITMAP") inBitmap = true;
        else if (word == "ENDCHAR") {
            bdf.glyphs[code] = glyph;
            // A fresh glyph for the next character, so that rows do not pile up and a value
            // missing there does not carry over from this one.
            glyph = BdfGlyph{};
            inBitmap = false;
        } else if (word == "CHARS") words >> bdf.chars;
        else if (code < 0) bdf.fields[word] = line.size() > word.size() ? line.substr(word.size() + 1) : "";
    }
    return bdf;
}

// Widths of 12 and 21 are not multiples of 8, so each row ends in unused bits and a mistake in the
// padding would show.
TEST_F(Export, BothKindsOfCharacterSetRoundTrip) {
    const struct {
        PsFileType type;
        const char* file;
        int width;
        int height;
    } cases[] = {{OldPsFont, "SANS.PFN", 12, 20}, {NewPsFont, "SERIF.PNF", 21, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        testing::writeBytes(dir + c.file, testing::fontFile(c.type, c.width, c.height));
        ASSERT_EQ(exportFile(c.file, "fonts"), 0);
        const std::string base = baseNameOf(c.file);
        const Bytes text = testing::readBytes(dir + "fonts/" + base + ".bdf");
        const Bdf bdf = parseBdf(std::string(text.begin(), text.end()));
        EXPECT_EQ(bdf.fields.at("STARTFONT"), "2.1");
        // 72 by 60 dots is 6 to 5, the same pixel shape as the PNGs state.
        EXPECT_EQ(bdf.fields.at("RESOLUTION_X"), "72");
        EXPECT_EQ(bdf.fields.at("RESOLUTION_Y"), "60");
        // The font covers the codes 32 to 126, which is 95 characters. The CHARS line and the
        // glyphs really present are checked apart, as one could be wrong without the other.
        EXPECT_EQ(bdf.chars, 95);
        ASSERT_EQ(bdf.glyphs.size(), 95u);
        const PsFont font = loadPsFont(dir + c.file, c.type);
        // Rows fill whole bytes: 12 pixels take 2 and 21 take 3, which is 4 and 6 hex digits in
        // the BDF.
        const int rowBytes = (c.width + 7) / 8;
        for (int code = 32; code <= 126; ++code) {
            const Glyph glyph = glyphOf(font, code);
            const BdfGlyph& got = bdf.glyphs.at(code);
            EXPECT_EQ(got.width, c.width);
            EXPECT_EQ(got.height, c.height);
            EXPECT_EQ(got.advance, c.width);
            ASSERT_EQ(got.rows.size(), static_cast<size_t>(c.height)) << code;
            for (int y = 0; y < c.height; ++y) {
                ASSERT_EQ(got.rows[y].size(), static_cast<size_t>(2 * rowBytes));
                for (int x = 0; x < c.width; ++x) {
                    // One hex digit holds four pixels, the leftmost in its highest bit. For x = 13
                    // that is digit 3 with mask 8 >> 1 = 4; the font's own byte 1 with mask 0x80
                    // >> 5 = 4 is the same bit.
                    const int nibble = std::stoi(got.rows[y].substr(x / 4, 1), nullptr, 16);
                    const bool bdfInk = nibble & (8 >> (x % 4));
                    // The blank has no bitmap in the font, so for code 32 the glyph data is not
                    // looked at and every pixel must be empty.
                    const bool fontInk =
                        code != 32 && (font.glyphData[glyph.position + y * rowBytes + x / 8] & (0x80 >> (x % 8)));
                    ASSERT_EQ(bdfInk, fontInk) << "code " << code << " at " << x << "," << y;
                }
            }
        }
        // The sheet: 320 wide, '!' set first at (4, 2) in black on white.
        const DecodedPng sheet = decodePng(dir + "fonts/" + base + ".png");
        ASSERT_TRUE(sheet.ok);
        EXPECT_EQ(sheet.width, 320);
        const Glyph bang = glyphOf(font, '!');
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                // The sheet was decoded to one byte a pixel, so a row is 320 bytes, while the font
                // data still has to be taken apart bit by bit.
                const bool ink = font.glyphData[bang.position + y * rowBytes + x / 8] & (0x80 >> (x % 8));
                ASSERT_EQ(sheet.grey[(2 + y) * 320 + 4 + x], ink ? 0 : 1);
            }
        // The type name is cut to its first 9 characters, the form in which the browser and the
        // font display show it.
        EXPECT_EQ(sheet.texts.at("Title"), base + "  " + std::string(kindOf(c.type).typeName).substr(0, 9));
    }
}

TEST_F(Export, BdftopcfAcceptsTheFont) {
    // The shell's own lookup tells whether the tool is there. A machine without it skips the test
    // and does not fail it.
    if (std::system("command -v bdftopcf >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "bdftopcf (xfonts-utils) is not installed";
    testing::writeBytes(dir + "SERIF.PNF", testing::fontFile(NewPsFont, 21, 30));
    ASSERT_EQ(exportFile("SERIF.PNF", "out"), 0);
    // The paths are quoted for the shell, and the tool's messages go into a file. That file must
    // stay empty, so a warning fails the test even when the exit code is 0.
    const std::string command = "bdftopcf -o '" + dir + "out/SERIF.pcf' '" + dir + "out/SERIF.bdf' 2>'" + dir + "err'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(testing::readBytes(dir + "err").empty());
    EXPECT_GT(fs::file_size(dir + "out/SERIF.pcf"), 0u);
}

TEST_F(Export, NothingIsReplacedUnlessForced) {
    writeLibrary(dir, "LIB", OldPs, {"ONE", "TWO"});
    // Into a new folder named after the library, in the current directory.
    const std::string home = pc::dos::currentDirectory();
    // With an empty target the folder is made in the current directory, so the test moves there
    // first and goes back afterwards to leave later tests undisturbed.
    ASSERT_TRUE(pc::dos::changeDirectory(dir));
    EXPECT_EQ(exportFile("LIB.NAM", ""), 0);
    pc::dos::changeDirectory(home);
    ASSERT_EQ(filesIn(dir + "LIB/"), (std::vector<std::string>{"001-ONE.png", "002-TWO.png"}));
    // One file in the way: nothing is written, not even the others.
    fs::remove(dir + "LIB/001-ONE.png");
    testing::writeBytes(dir + "LIB/002-TWO.png", {'m', 'i', 'n', 'e'});
    EXPECT_EQ(exportFile("LIB.NAM", "LIB"), 1);
    EXPECT_EQ(filesIn(dir + "LIB/"), (std::vector<std::string>{"002-TWO.png"}));
    EXPECT_EQ(testing::readBytes(dir + "LIB/002-TWO.png"), (Bytes{'m', 'i', 'n', 'e'}));
    // With replace set, the missing file is written and the one in the way is overwritten by a
    // picture that decodes.
    EXPECT_EQ(exportFile("LIB.NAM", "LIB", true), 0);
    EXPECT_EQ(filesIn(dir + "LIB/"), (std::vector<std::string>{"001-ONE.png", "002-TWO.png"}));
    EXPECT_TRUE(decodePng(dir + "LIB/002-TWO.png").ok);
    // A file where the folder should be.
    testing::writeBytes(dir + "FILE", {});
    EXPECT_EQ(exportFile("LIB.NAM", "FILE"), 1);
}

TEST_F(Export, AShortOrDamagedLibraryExportsWhatItHolds) {
    // The header promises 5 pictures and the file holds 2. Both are written, but the result is 1,
    // so a caller learns that the export is incomplete.
    writeLibrary(dir, "SHORT", NewPs, {"A", "B"}, 5);
    EXPECT_EQ(exportFile("SHORT.POG", "short"), 1);
    EXPECT_EQ(filesIn(dir + "short/"), (std::vector<std::string>{"001-A.png", "002-B.png"}));
    writeLibrary(dir, "CUT", PMaster, {"A", "B"});
    // 577 bytes keep the first record whole and 300 more are only a part of the second, which must
    // be dropped and not padded out.
    fs::resize_file(dir + "CUT.SHP", 577 + 300);
    EXPECT_EQ(exportFile("CUT.SDR", "cut"), 1);
    EXPECT_EQ(filesIn(dir + "cut/"), (std::vector<std::string>{"001-A.png"}));
    // Without its data file a name file exports nothing.
    testing::writeBytes(dir + "NODATA.NAM", testing::nameFile(2));
    EXPECT_EQ(exportFile("NODATA.NAM", "nodata"), 1);
    // There was nothing to write, so not even the folder may have been made.
    EXPECT_FALSE(fs::exists(dir + "nodata"));
    // An empty library: nothing to write, and that is no failure.
    testing::writeBytes(dir + "EMPTY.POG", {});
    EXPECT_EQ(exportFile("EMPTY.POG", "empty"), 0);
    // A character set cut inside its bitmaps keeps the characters before the cut.
    Bytes font = testing::fontFile(OldPsFont, 8, 8);
    // The bitmaps begin at byte 384 and take 8 bytes each at this size, so room for 40 is left:
    // codes 33 to 72. The blank needs no bitmap and makes it 41.
    font.resize(384 + 40 * 8);
    testing::writeBytes(dir + "CUT.PFN", font);
    EXPECT_EQ(exportFile("CUT.PFN", "cutfont"), 1);
    const Bytes text = testing::readBytes(dir + "cutfont/CUT.bdf");
    EXPECT_EQ(parseBdf(std::string(text.begin(), text.end())).chars, 41);  // the blank and '!' .. 'H'
}

TEST_F(Export, AFailedWriteLeavesNoFileBehind) {
    writeLibrary(dir, "LIB", OldPs, {"ONE"});
    // Mode 0555 lets the folder be read and entered but no file be created in it.
    ASSERT_EQ(mkdir((dir + "locked").c_str(), 0555), 0);
    // The export runs as another user below, who must be able to reach the library and the locked
    // folder through this one.
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    // Root may write whatever the mode says, so the export has to run without that privilege to
    // fail at all. The folder was there before and must remain, only empty.
    const bool failedCleanly = testing::asUnprivileged(
        [this] { return exportFile("LIB.NAM", "locked") == 1 && fs::is_empty(dir + "locked"); });
    EXPECT_TRUE(failedCleanly);
}

TEST_F(Export, AFailedExportRemovesTheEmptyFolderItMade) {
    writeLibrary(dir, "LIB", OldPs, {"ONE"});
    // A file size limit fails the first write (EFBIG) after the folder is made.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Going past the limit sends SIGXFSZ, which ends a process by default. Ignored, it lets
        // the write return an error that the export can handle.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{16, 16};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::fclose(stderr);
        // _exit() hands the result to the parent without running destructors or exit handlers. The
        // child holds a copy of the fixture, and a normal exit could act on the folder the parent
        // still uses.
        _exit(exportFile("LIB.NAM", "fresh"));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Only a normal exit with code 1 counts; a child ended by a signal would fail here.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    EXPECT_FALSE(fs::exists(dir + "fresh"));
}

TEST_F(Export, EveryPicturePastTheScreensSixteenBitCount) {
    // 65,537 records: the screens count 1 (a word), the export writes all.
    constexpr int records = 65537;
    Bytes data(static_cast<size_t>(records) * 572, 0);
    // The last record alone gets a picture, so reading the wrong record for the last item would
    // show in the final comparison.
    const Bytes last = testing::picture(7);
    std::copy(last.begin(), last.end(), data.end() - 572);
    testing::writeBytes(dir + "BIG.DAT", data);
    // Two names for 65,537 pictures: the second file still has its caption, the last has only its
    // number.
    testing::writeBytes(dir + "BIG.NAM", testing::nameFile(2));
    ImageLibrary library = openImageLibrary(dir, "BIG.NAM", OldPs);
    // 65,537 - 65,536 = 1: the count wraps to the single picture that the display would offer.
    EXPECT_EQ(library.pictureCount, 1);
    // Both files were opened by this test and not by the export, so it has to close them before
    // TearDown() counts the handles.
    closeLibraryFile(library.names);
    closeLibraryFile(library.pictures);
    const ExportPlan plan = planExport(libraryOfFile(dir + "BIG.NAM"));
    ASSERT_EQ(plan.items.size(), static_cast<size_t>(records));
    EXPECT_TRUE(plan.shortfall.empty());
    // The count has five digits, so every number is padded to five.
    EXPECT_EQ(plan.items[1].name, "00002-PICTURE_2.png");
    EXPECT_EQ(plan.items.back().name, "65537.png");
    EXPECT_EQ(plan.items.back().bitmap.rows, last);
}

// The thumbnail a file manager asks for, decoded, against the pictures:
// each pixel is the mean of the area of the ideal picture it covers, the
// picture being the library's first nine (or a character set's sheet) on
// the grid at the PC's pixel shape (5 wide, 6 high).
struct Ideal {
    // Size and shades of the picture before it is scaled down, 0 for black to 255 for white, as
    // doubles because they go straight into weighted sums.
    int width = 0;
    int height = 0;
    std::vector<double> grey;
};

Ideal idealOf(const LibraryChoice& choice) {
    Ideal ideal;
    if (isCharacterSet(choice.type)) {
        const InkBitmap sheet = characterSheet(loadPsFont(choice.directory + choice.listedName, choice.type));
        ideal.width = sheet.width;
        // A character sheet is cut off at 200 rows, so a long one shows only its beginning in the
        // thumbnail.
        ideal.height = std::min(sheet.height, 200);
        ideal.grey.assign(static_cast<size_t>(ideal.width) * ideal.height, 255);
        for (int y = 0; y < ideal.height; ++y)
            for (int x = 0; x < ideal.width; ++x)
                if (sheet.rows[static_cast<size_t>(y) * sheet.rowBytes() + x / 8] & (0x80 >> (x % 8)))
                    ideal.grey[static_cast<size_t>(y) * ideal.width + x] = 0;
        return ideal;
    }
    ImageLibrary library = openImageLibrary(choice.directory, choice.listedName, choice.type);
    // At most nine pictures, three to a row. Fewer shrink the picture: 4 give 3 columns and (4 +
    // 2) / 3 = 2 rows, which is 4 + 276 = 280 wide and 4 + 112 = 116 high.
    const int count = std::min<int>(library.pictureCount, 9);
    const int columns = std::min(count, 3);
    const int rows = (count + 2) / 3;
    ideal.width = 4 + columns * 92;
    ideal.height = 4 + rows * 56;
    // Grey everywhere first; the pictures then cover all but the 4-pixel strips around them, as a
    // step of 92 by 56 is 4 more each way than a picture of 88 by 52.
    ideal.grey.assign(static_cast<size_t>(ideal.width) * ideal.height, 0xAA);
    for (int k = 0; k < count; ++k) {
        // readRecord() takes numbers from 1 and loads the record into the library file, from which
        // pictureOf() then takes the bitmap; the order of the two calls matters.
        readRecord(library.pictures, k + 1);
        const PsBitmap picture = pictureOf(library.pictures);
        for (int y = 0; y < 52; ++y)
            for (int x = 0; x < 88; ++x)
                ideal.grey[static_cast<size_t>(4 + (k / 3) * 56 + y) * ideal.width + 4 + (k % 3) * 92 + x] =
                    (picture[y * 11 + x / 8] & (0x80 >> (x % 8))) ? 0 : 255;
    }
    closeLibraryFile(library.names);
    closeLibraryFile(library.pictures);
    return ideal;
}

// The largest difference between the thumbnail and the ideal's area means.
int largestDifference(const DecodedPng& png, const Ideal& ideal) {
    int worst = 0;
    // How many pixels of the ideal one thumbnail pixel covers in each direction, usually not a
    // whole number. 280 pixels on 128 give 2.1875.
    const double across = static_cast<double>(ideal.width) / png.width;
    const double down = static_cast<double>(ideal.height) / png.height;
    for (int oy = 0; oy < png.height; ++oy)
        for (int ox = 0; ox < png.width; ++ox) {
            double sum = 0;
            // Visits each ideal pixel that the thumbnail pixel touches, with the bounds of the
            // picture as a guard against rounding at the far edge. Thumbnail column 1 covers
            // 2.1875 to 4.375, so columns 2, 3 and 4.
            for (int y = static_cast<int>(oy * down); y < ideal.height && y < (oy + 1) * down; ++y)
                for (int x = static_cast<int>(ox * across); x < ideal.width && x < (ox + 1) * across; ++x) {
                    // The share of the ideal pixel that lies inside: for columns 2, 3 and 4 that
                    // is 0.8125, 1 and 0.375, which add up to 2.1875 again. Dividing by the area
                    // below then gives the mean.
                    const double w = std::min(x + 1.0, (ox + 1) * across) - std::max<double>(x, ox * across);
                    const double h = std::min(y + 1.0, (oy + 1) * down) - std::max<double>(y, oy * down);
                    sum += w * h * ideal.grey[static_cast<size_t>(y) * ideal.width + x];
                }
            const int want = static_cast<int>(std::lround(sum / (across * down)));
            worst = std::max(worst, std::abs(want - png.grey[static_cast<size_t>(oy) * png.width + ox]));
        }
    return worst;
}

TEST_F(Export, ThumbnailsOfEverySampleShowItsPictures) {
    const std::string samples = PSGALLERY_SAMPLES_DIR;
    int shown = 0;
    for (const auto& entry : fs::directory_iterator(samples)) {
        const std::string name = entry.path().filename().string();
        // Files of no known type are passed over, and so are real PNG images, which share an
        // extension with one kind of library.
        if (typeOfListedName(name) == None || isPngImage(samples + name)) continue;
        ++shown;
        const LibraryChoice choice = libraryOfFile(samples + name);
        const Ideal ideal = idealOf(choice);
        for (const int size : {128, 256, 1024}) {
            SCOPED_TRACE(name + " at " + std::to_string(size));
            const std::string out = dir + "thumb.png";
            ASSERT_EQ(writeThumbnail(choice, out, size), 0);
            // The PNG alone, nothing beside it.
            EXPECT_EQ(filesIn(dir), std::vector<std::string>{"thumb.png"});
            png_image image{};
            image.version = PNG_IMAGE_VERSION;
            ASSERT_TRUE(png_image_begin_read_from_file(&image, out.c_str()));
            // Asks libpng for one grey byte a pixel whatever the file stores, so the values
            // compare directly with the ideal's 0 to 255.
            image.format = PNG_FORMAT_GRAY;
            DecodedPng png;
            png.width = static_cast<int>(image.width);
            png.height = static_cast<int>(image.height);
            png.grey.resize(PNG_IMAGE_SIZE(image));
            ASSERT_TRUE(png_image_finish_read(&image, nullptr, png.grey.data(), 0, nullptr));
            // The longer side has exactly the size asked for, also where that makes the picture
            // larger than the ideal.
            EXPECT_EQ(std::max(png.width, png.height), size);
            // The PC's shape: 5 wide to 6 high a pixel.
            const double shape = ideal.width * 5.0 / (ideal.height * 6.0);
            // The shorter side follows from the longer one, within one pixel for rounding. Nine
            // pictures are 280 by 172, so the shape is 1400 / 1032 = 1.357, and at 128 wide the
            // height should be about 94.
            EXPECT_NEAR(shape >= 1 ? png.width / shape : png.height * shape, shape >= 1 ? png.height : png.width, 1.0);
            // A difference of 1 is allowed because the two sides may round a mean near one half
            // differently.
            EXPECT_LE(largestDifference(png, ideal), 1);
            // The next size expects an otherwise empty folder again.
            fs::remove(out);
        }
    }
    // Without this count a wrong path or a filter that passes nothing would let the test succeed
    // with no thumbnail checked.
    EXPECT_EQ(shown, 6);
}

TEST_F(Export, ThumbnailsOfBadFilesFailAndWriteNothing) {
    testing::writeBytes(dir + "EMPTY.POG", {});
    testing::writeBytes(dir + "TINY.PFN", Bytes(100, 1));
    testing::writeBytes(dir + "LONE.NAM", testing::nameFile(3));
    writeLibrary(dir, "OK", OldPs, {"A", "B"});
    // No pictures, a character set too short for its own tables, names without pictures, and a
    // good library whose target folder does not exist, which is not made for it.
    const struct {
        const char* file;
        const char* out;
    } cases[] = {
        {"EMPTY.POG", "t.png"},
        {"TINY.PFN", "t.png"},
        {"LONE.NAM", "t.png"},
        {"OK.NAM", "missing/t.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::fflush(stderr);
        EXPECT_EQ(writeThumbnail(libraryOfFile(dir + c.file), dir + c.out, 128), 1);
        EXPECT_FALSE(fs::exists(dir + "t.png"));
    }
    // A size past the cap gives the cap.
    ASSERT_EQ(writeThumbnail(libraryOfFile(dir + "OK.NAM"), dir + "t.png", 5000), 0);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, (dir + "t.png").c_str()));
    EXPECT_EQ(std::max(image.width, image.height), 1024u);
    // Only the header was read here. The memory libpng keeps for the picture is released by
    // finishing the read, so without that it has to be freed by hand.
    png_image_free(&image);
}

}  // namespace
}  // namespace psgallery
