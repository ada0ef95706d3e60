// The file types, companion files, record counts and reads, captions, and
// the glyph table of both character-set kinds.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <numeric>

#include "pc/dos.hpp"
#include "pc/testing/temp_folder.hpp"
#include "psgallery/formats/library_file.hpp"
#include "psgallery/formats/ps_font.hpp"
#include "support.hpp"

namespace psgallery {
namespace {

using testing::Bytes;
using enum PsFileType;

// Tests build paths by plain concatenation, so `dir` must end in a slash. `folder` is declared
// before `dir` because members are initialised in declaration order and `dir` is read from it.
class Formats : public ::testing::Test {
protected:
    // Runs after each test of the fixture, so a library opened but not closed fails the test that
    // leaked it. An ASSERT that fails between open and close leaves the body early and can add a
    // second failure here.
    void TearDown() override { EXPECT_EQ(pc::dos::openHandleCount(), 0); }
    pc::testing::TempFolder folder{"psgallery-formats"};
    std::string dir = folder.dir();
};

TEST(TypeTable, ListedNamesByTheirLastExtensionInAnyCase) {
    // Listed, and as a file of a library (what --export takes).
    const struct {
        const char* name;
        // The two answers differ only for companion names: CLIP.DAT is never listed itself, yet it
        // identifies an OldPs library when given as a file.
        PsFileType listed;
        PsFileType library;
    } cases[] = {
        {"CLIP.NAM", OldPs, OldPs},
        {"clip.pog", NewPs, NewPs},
        {"A.PNG", HiresPs, HiresPs},
        {"x.Shp", PMaster, PMaster},
        {"F.PFN", OldPsFont, OldPsFont},
        {"f.pnf", NewPsFont, NewPsFont},
        {"my.clip.nam", OldPs, OldPs},
        {"CLIP.DAT", None, OldPs},
        {"CLIP.PNM", None, NewPs},
        {"clip.sdr", None, PMaster},
        {"CLIP", None, None},
        {"NAM", None, None},
        {"CLIP.NAMX", None, None},
        {"CLIP.NAM.BAK", None, None},
        {"", None, None},
        {".nam", None, None},
    };
    // Only the text after the last dot counts, so CLIP.NAM.BAK has no type although it contains
    // .NAM. A name needs a base as well, so .nam alone has none.
    for (const auto& c : cases) {
        EXPECT_EQ(typeOfListedName(c.name), c.listed) << c.name;
        EXPECT_EQ(typeOfLibraryName(c.name), c.library) << c.name;
    }
    // Comparing addresses proves that kindOf returns the table row itself, and that no two rows
    // share a type, since the second would then fail. An empty name extension is what marks a
    // font.
    for (const PsFileKind& kind : psFileKinds) {
        EXPECT_EQ(kind.typeName.size(), 9u);
        EXPECT_EQ(&kindOf(kind.type), &kind);
        EXPECT_EQ(isPictureLibrary(kind.type), !kind.nameExtension.empty());
    }
    EXPECT_EQ(baseNameOf("my.clip.nam"), "my.clip");
    EXPECT_EQ(baseNameOf("CLIP"), "CLIP");
}

// An OldPs library is listed by its name file and the other picture kinds by their data file, so
// one of the two paths is the listed name itself and the other has to be derived. both.dat and
// both.DAT can exist together only on a case-sensitive file system.
TEST_F(Formats, CompanionsKeepTheListedCasePattern) {
    testing::writeBytes(dir + "odd.DAT", {});
    testing::writeBytes(dir + "both.dat", {});
    testing::writeBytes(dir + "both.DAT", {});
    const struct {
        const char* listed;
        PsFileType type;
        const char* data;
        const char* names;
    } cases[] = {
        {"CLIP.NAM", OldPs, "CLIP.DAT", "CLIP.NAM"},   {"clip.nam", OldPs, "clip.dat", "clip.nam"},
        {"Clip.Nam", OldPs, "Clip.Dat", "Clip.Nam"},   {"odd.nam", OldPs, "odd.DAT", "odd.nam"},
        {"both.nam", OldPs, "both.dat", "both.nam"},   {"CLIP.POG", NewPs, "CLIP.POG", "CLIP.PNM"},
        {"clip.png", HiresPs, "clip.png", "clip.pnm"}, {"CLIP.SHP", PMaster, "CLIP.SHP", "CLIP.SDR"},
        {"FANCY.PNF", NewPsFont, "FANCY.PNF", ""},
    };
    // Where no companion exists, the path follows the listed extension letter by letter: Clip.Nam
    // gives Clip.Dat. An existing file in another case wins over that guess, so odd.nam finds
    // odd.DAT, but with both spellings present both.nam takes both.dat.
    for (const auto& c : cases) {
        EXPECT_EQ(dataPathOf(dir, c.listed, c.type), dir + c.data) << c.listed;
        // A font has no name file; its expected path is the empty string, not the bare folder.
        EXPECT_EQ(namePathOf(dir, c.listed, c.type), *c.names ? dir + c.names : "") << c.listed;
    }
}

TEST_F(Formats, CompanionsOfEveryKindInAnyLetterCase) {
    // The listed file and its companion each in one of these case patterns.
    const auto inPattern = [](int pattern, std::string_view extension) {
        std::string ext(extension);
        // Index 0 is the dot, so the loop starts at 1. Pattern 0 keeps the table's capitals, 1 and
        // 3 lower every letter, and 2 spares the first: .NAM becomes .Nam. The cast matters
        // because tolower is undefined for negative char values.
        for (size_t i = 1; i < ext.size(); ++i)
            if (pattern == 1 || pattern == 3 || (pattern == 2 && i > 1))
                ext[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(ext[i])));
        const char* bases[] = {"LIB", "lib", "Lib", "LIB"};
        return bases[pattern] + ext;  // LIB.EXT, lib.ext, Lib.Ext, LIB.ext
    };
    // Each of the 16 pattern pairs of a kind gets a fresh folder; files left from an earlier pair
    // would be rival candidates for the same companion.
    int folderNumber = 0;
    for (const PsFileKind& kind : psFileKinds) {
        if (!isPictureLibrary(kind.type)) continue;
        for (int listedPattern = 0; listedPattern < 4; ++listedPattern)
            for (int companionPattern = 0; companionPattern < 4; ++companionPattern) {
                const std::string at = dir + std::to_string(++folderNumber) + "/";
                std::filesystem::create_directory(at);
                const std::string listed = inPattern(listedPattern, kind.listedExtension);
                const std::string companion = inPattern(companionPattern, companionExtension(kind));
                const bool listedIsNames = kind.listedExtension == kind.nameExtension;
                // A kind with a header states its count there, so the header must say 2 to agree
                // with the two records appended below. Kinds without one start directly with the
                // first record.
                Bytes data = kind.headerSize != 0 ? testing::libraryHeader(2) : Bytes{};
                const Bytes records = testing::pictureRecords(2, kind.recordSize, testing::bitmapOffsetOf(kind.type));
                data.insert(data.end(), records.begin(), records.end());
                testing::writeBytes(at + listed, listedIsNames ? testing::nameFile(2) : data);
                testing::writeBytes(at + companion, listedIsNames ? data : testing::nameFile(2));
                SCOPED_TRACE(listed + " with " + companion);
                // Asks for whichever file was not listed, so the lookup has to find the
                // companion's actual spelling on disk.
                EXPECT_EQ(listedIsNames ? dataPathOf(at, listed, kind.type) : namePathOf(at, listed, kind.type),
                          at + companion);
                ImageLibrary library = openImageLibrary(at, listed, kind.type);
                EXPECT_EQ(library.pictureCount, 2);
                // Records are numbered from 1, so 2 is the last one here and also shows that the
                // first was skipped by the right distance.
                readRecord(library.names, 2);
                EXPECT_EQ(captionOf(library.names.data()), "PICTURE 2");
                readRecord(library.pictures, 2);
                const PsBitmap picture = pictureOf(library.pictures);
                EXPECT_EQ(Bytes(picture.begin(), picture.end()), testing::picture(2));
                closeLibraryFile(library.names);
                closeLibraryFile(library.pictures);
                // The way back: from the companion alone, the listed file must be found in its own
                // spelling, and its name comes back without the folder.
                const LibraryChoice choice = libraryOfFile(at + companion);
                EXPECT_EQ(choice.listedName, listed);
                EXPECT_EQ(choice.type, kind.type);
            }
    }
    // Of several, the one that keeps the listed base name, then the one
    // that keeps its extension's pattern.
    testing::writeBytes(dir + "b.pnm", {});
    testing::writeBytes(dir + "B.pnm", {});
    testing::writeBytes(dir + "x.PNM", {});
    testing::writeBytes(dir + "x.pnm", {});
    // Neither candidate has the .PNM that B.POG suggests, so the base decides: B.pnm beats b.pnm.
    // For X.POG no base matches, and the capital extension of x.PNM decides.
    EXPECT_EQ(namePathOf(dir, "B.POG", NewPs), dir + "B.pnm");
    EXPECT_EQ(namePathOf(dir, "X.POG", NewPs), dir + "x.PNM");
}

TEST_F(Formats, AFifoBesideALibraryIsNeverOpened) {
    // Opening a FIFO would wait for a writer: the display must show 0
    // pictures at once, and the command line refuse the FIFO itself.
    ASSERT_EQ(mkfifo((dir + "PIPE.DAT").c_str(), 0644), 0);
    testing::writeBytes(dir + "PIPE.NAM", testing::nameFile(2));
    // Finding the path does not depend on what kind of file it is; the FIFO is turned away only on
    // opening. The count is then 0 although the name file holds two captions, because pictures are
    // counted from the data file.
    EXPECT_EQ(dataPathOf(dir, "PIPE.NAM", OldPs), dir + "PIPE.DAT");
    ImageLibrary library = openImageLibrary(dir, "PIPE.NAM", OldPs);
    EXPECT_EQ(library.pictureCount, 0);
    closeLibraryFile(library.names);
    closeLibraryFile(library.pictures);
    EXPECT_EQ(libraryOfFile(dir + "PIPE.DAT").problem, LibraryChoice::Problem::NotRegular);
    EXPECT_EQ(libraryOfFile(dir).problem, LibraryChoice::Problem::Directory);
}

TEST_F(Formats, RecordCountsByFileSizeOrHeaderWord) {
    // The header claims 7 pictures while only 3 records follow. The expected count is 7, so the
    // header word is taken as it stands and not checked against the size.
    Bytes pog = testing::libraryHeader(7);
    const Bytes three = testing::pictureRecords(3, 572, 0);
    pog.insert(pog.end(), three.begin(), three.end());
    // Without a header the count is the size divided by the record size, rounded down: 1700 / 572
    // gives 2, and 1153 / 577 gives 1. The 9-byte PNG is one byte short of a header, so its bytes
    // must not be taken for a count.
    const struct {
        const char* name;
        Bytes bytes;
        uint16_t count;
    } cases[] = {
        {"A.DAT", Bytes(1144), 2}, {"B.DAT", Bytes(1700), 2}, {"C.DAT", Bytes(571), 0},
        {"D.SHP", Bytes(1154), 2}, {"E.SHP", Bytes(1153), 1}, {"F.POG", pog, 7},
        {"G.PNG", Bytes(5, 9), 0}, {"H.PNG", Bytes(9, 9), 0}, {"I.PNM", Bytes(40), 2},
    };
    for (const auto& c : cases) {
        testing::writeBytes(dir + c.name, c.bytes);
        // The 16 does not decide a data file's record size: A.DAT counts 2, not 1144 / 16 = 71.
        LibraryFile file = openLibraryFile(dir + c.name, 16);
        EXPECT_EQ(file.recordCount, c.count) << c.name;
        closeLibraryFile(file);
        EXPECT_EQ(testing::readBytes(dir + c.name), c.bytes) << c.name << " was changed";
    }
}

TEST_F(Formats, RecordsLieWhereTheirFormatPutsThem) {
    Bytes bytes(2000);
    // Each byte holds its own offset modulo 256, so a read from a slightly wrong place shows: byte
    // 581 holds 69, byte 577 holds 65.
    std::iota(bytes.begin(), bytes.end(), 0);
    // Record n starts at header + (n - 1) * record size. For A.SHP that is 577, and the picture
    // lies 4 bytes into the record, hence 581; A.PNM record 5 starts at 4 * 16 = 64.
    const struct {
        const char* name;
        int n;
        int firstByte;
        int size;
    } cases[] = {
        {"A.SHP", 2, 581, 572}, {"A.POG", 1, 10, 572}, {"A.PNG", 3, 10 + 2 * 572, 572},
        {"A.DAT", 2, 572, 572}, {"A.PNM", 5, 64, 16},
    };
    for (const auto& c : cases) {
        testing::writeBytes(dir + c.name, bytes);
        LibraryFile file = openLibraryFile(dir + c.name, 16);
        readRecord(file, c.n);
        // A data file's record as its picture, a name file's as it stands.
        const PsBitmap picture = pictureOf(file);
        const uint8_t* got = file.kind != None ? picture.data() : file.data();
        const int available = std::min<int>(c.size, 2000 - c.firstByte);
        for (int i = 0; i < c.size; ++i) {
            const uint8_t expected = i < available ? bytes[c.firstByte + i] : 0;
            ASSERT_EQ(got[i], expected) << c.name << " byte " << i;
        }
        closeLibraryFile(file);
    }
}

TEST_F(Formats, ARecordPastTheEndReadsBlankNotTheOneBefore) {
    testing::writeOldPs(dir, "ONE", 1);
    ImageLibrary library = openImageLibrary(dir, "ONE.NAM", OldPs);
    ASSERT_EQ(library.pictureCount, 1);
    // Record 1 is read first to fill the buffer; a read past the end that left it untouched would
    // still show PICTURE 1.
    readRecord(library.names, 1);
    EXPECT_EQ(captionOf(library.names.data()), "PICTURE 1");
    readRecord(library.names, 2);
    EXPECT_EQ(captionOf(library.names.data()), "");
    readRecord(library.pictures, 2);
    EXPECT_EQ(Bytes(library.pictures.data(), library.pictures.data() + 572), Bytes(572, 0));
    closeLibraryFile(library.names);
    closeLibraryFile(library.pictures);
}

TEST(Captions, TrailingZerosGoFirstThenTrailingBlanks) {
    const auto record = [](std::string text) {
        text.resize(16, '\0');
        return text;
    };
    // Each pass runs once. In the third case the record ends in blanks, so the zero pass removes
    // nothing, and the zeros bared by the blank pass stay in the caption. The explicit lengths
    // keep those zeros, since a plain C string would end at the first.
    const struct {
        std::string bytes;
        std::string caption;
    } cases[] = {
        {record("BIRD           "), "BIRD"},
        {record("BIRD"), "BIRD"},
        {record(std::string("BIRD\0\0          ", 16)), std::string("BIRD\0\0", 6)},
        {std::string(16, ' '), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(captionOf(reinterpret_cast<const uint8_t*>(c.bytes.data())), c.caption);
}

TEST_F(Formats, OpeningNeverWritesOrCreates) {
    testing::writeBytes(dir + "EMPTY.PNG", {});
    testing::writeBytes(dir + "EMPTY.POG", {});
    for (const char* name : {"EMPTY.PNG", "EMPTY.POG"}) {
        LibraryFile file = openLibraryFile(dir + name, 572);
        EXPECT_EQ(file.recordCount, 0) << name;
        closeLibraryFile(file);
        EXPECT_TRUE(testing::readBytes(dir + name).empty()) << name;
    }

    // A name file without its data file: 0 pictures, and no data file made.
    testing::writeBytes(dir + "CLIP.NAM", testing::nameFile(3));
    ImageLibrary library = openImageLibrary(dir, "CLIP.NAM", OldPs);
    EXPECT_EQ(library.pictureCount, 0);
    // Reading stays valid on a library whose data file could not be opened, and gives zeros.
    readRecord(library.pictures, 1);
    EXPECT_EQ(Bytes(library.pictures.data(), library.pictures.data() + 572), Bytes(572, 0));
    closeLibraryFile(library.names);
    closeLibraryFile(library.pictures);
    EXPECT_FALSE(std::filesystem::exists(dir + "CLIP.DAT"));
    EXPECT_EQ(testing::readBytes(dir + "CLIP.NAM"), testing::nameFile(3));

    // A data file without its name file: blank captions, no name file made.
    testing::writeBytes(dir + "LONE.SHP", testing::pictureRecords(2, 577, 4));
    // The variable is reused only after both of its files were closed; assigning over open ones
    // would lose their handles.
    library = openImageLibrary(dir, "LONE.SHP", PMaster);
    EXPECT_EQ(library.pictureCount, 2);
    readRecord(library.names, 1);
    EXPECT_EQ(captionOf(library.names.data()), "");
    closeLibraryFile(library.names);
    closeLibraryFile(library.pictures);
    EXPECT_FALSE(std::filesystem::exists(dir + "LONE.SDR"));

    // Something of that name that is no file is left alone.
    ASSERT_EQ(mkdir((dir + "BOX.DAT").c_str(), 0755), 0);
    testing::writeBytes(dir + "BOX.NAM", testing::nameFile(1));
    library = openImageLibrary(dir, "BOX.NAM", OldPs);
    EXPECT_EQ(library.pictureCount, 0);
    closeLibraryFile(library.names);
    closeLibraryFile(library.pictures);
}

// HiresPs libraries share the .PNG extension with ordinary images, so the content has to decide.
// All eight signature bytes are required: seven are not enough, and an empty or absent file is
// simply no image.
TEST_F(Formats, PngSignatureAloneMakesAnImage) {
    const Bytes signature{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes photo = signature;
    photo.resize(600, 7);
    const struct {
        const char* name;
        Bytes bytes;
        bool image;
    } cases[] = {
        {"photo.png", photo, true},
        {"EXACT.PNG", signature, true},
        {"SHORT.PNG", Bytes(signature.begin(), signature.end() - 1), false},
        {"HIRES.PNG", testing::libraryHeader(0), false},
        {"EMPTY.PNG", {}, false},
    };
    for (const auto& c : cases) {
        testing::writeBytes(dir + c.name, c.bytes);
        EXPECT_EQ(isPngImage(dir + c.name), c.image) << c.name;
    }
    EXPECT_FALSE(isPngImage(dir + "MISSING.PNG"));
}

TEST_F(Formats, AReadOnlyLibraryIsShownNotCountedEmpty) {
    Bytes pog = testing::libraryHeader(2);
    const Bytes two = testing::pictureRecords(2, 572, 0);
    pog.insert(pog.end(), two.begin(), two.end());
    testing::writeBytes(dir + "RO.POG", pog);
    ASSERT_EQ(chmod((dir + "RO.POG").c_str(), 0444), 0);
    // The unprivileged user must be able to enter the folder, or the open would fail for a reason
    // other than the file's mode.
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    // Root ignores permission bits, so only an unprivileged open shows that read access is enough.
    // The checks are gathered into one result and asserted outside.
    const bool shown = testing::asUnprivileged([this] {
        LibraryFile file = openLibraryFile(dir + "RO.POG", 572);
        const bool counted = file.recordCount == 2;
        readRecord(file, 2);
        const bool read = Bytes(file.data(), file.data() + 572) == testing::picture(2);
        closeLibraryFile(file);
        return counted && read;
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(testing::readBytes(dir + "RO.POG"), pog);
}

TEST_F(Formats, GlyphOffsetsOfBothFontKinds) {
    // The tables fill the first 384 bytes, with 1000 bytes of glyph data after them. Entries start
    // at the blank, character 32, so 'A' has index 65 - 32 = 33 in the widths from 4, the heights
    // from 99 and the low-byte-first offset words from 194.
    Bytes file(384 + 1000, 0);
    const auto putWord = [&](int at, int value) {
        file[at] = static_cast<uint8_t>(value & 0xFF);
        file[at + 1] = static_cast<uint8_t>(value >> 8);
    };
    putWord(196, 1000);           // '!'
    putWord(194 + 2 * 33, 1480);  // 'A'
    file[4 + 33] = 12;
    file[99 + 33] = 10;
    file[590] = 4;
    file[591] = 30;
    const struct {
        PsFileType type;
        const char* name;
        uint16_t position;
    } cases[] = {{OldPsFont, "OLD.PFN", 480}, {NewPsFont, "NEW.PNF", 817}};
    // Both files hold the same bytes, so the differing positions come from the type alone. The old
    // kind counts from the offset of '!': 1480 - 1000 = 480. A row 12 dots wide takes 2 bytes, and
    // 10 rows make 20.
    for (const auto& c : cases) {
        testing::writeBytes(dir + c.name, file);
        const PsFont font = loadPsFont(dir + c.name, c.type);
        const Glyph a = glyphOf(font, 'A');
        EXPECT_EQ(a.position, c.position) << c.name;
        EXPECT_EQ(a.width, 12);
        EXPECT_EQ(a.height, 10);
        EXPECT_EQ(a.bytes, 20);
        EXPECT_EQ(a.inside, c.position + 20 <= 1000) << c.name;
    }
    // Offsets wrap modulo 65,536.
    putWord(194 + 2 * 34, 999);
    testing::writeBytes(dir + "WRAP.PFN", file);
    const Glyph b = glyphOf(loadPsFont(dir + "WRAP.PFN", OldPsFont), 'B');
    EXPECT_EQ(b.position, 65535);
    EXPECT_FALSE(b.inside);
}

}  // namespace
}  // namespace psgallery
