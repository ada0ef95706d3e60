// The PS picture libraries: the six file types, their companion files, and
// opening, counting and reading the fixed-size records of a data or name file.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos.hpp"

namespace psgallery {

// The kind of a listed file, told by its extension.
enum class PsFileType : uint8_t { None, OldPs, NewPs, HiresPs, PMaster, OldPsFont, NewPsFont };

constexpr int pictureWidth = 88;
constexpr int pictureHeight = 52;
constexpr int bitmapBytes = 572;  // 88 x 52 one-bit pixels, 11 bytes a row, a 1 bit is ink
constexpr int nameRecordBytes = 16;

// A picture as the screens draw it and the export writes it.
using PsBitmap = std::array<uint8_t, bitmapBytes>;
// Makes one record of a data file (recordSize bytes) into its picture.
using RecordReader = void (*)(const uint8_t* record, PsBitmap& picture);

// A record that holds the bitmap as it stands, from the offset on.
template <size_t offset>
void bitmapAt(const uint8_t* record, PsBitmap& picture) {
    std::copy_n(record + offset, bitmapBytes, picture.begin());
}

struct PsFileKind {
    PsFileType type;
    std::string_view listedExtension;  // the file the browser lists
    std::string_view dataExtension;    // the file holding the pictures or glyphs
    std::string_view nameExtension;    // captions; empty for character sets
    std::string_view typeName;         // exactly 9 characters
    uint16_t recordSize;               // bytes per picture record; 0 for character sets
    // Bytes in front of the first record. A header holds the record count,
    // a word at its offset 8; without one the file's size gives the count.
    uint16_t headerSize;
    RecordReader readPicture;  // nullptr for character sets
};

constexpr std::array<PsFileKind, 6> psFileKinds{{
    {PsFileType::OldPs, ".NAM", ".DAT", ".NAM", "old PS   ", 572, 0, bitmapAt<0>},
    {PsFileType::NewPs, ".POG", ".POG", ".PNM", "new PS   ", 572, 10, bitmapAt<0>},
    {PsFileType::HiresPs, ".PNG", ".PNG", ".PNM", "hires PS ", 572, 10, bitmapAt<0>},
    {PsFileType::PMaster, ".SHP", ".SHP", ".SDR", "PMaster  ", 577, 0, bitmapAt<4>},
    {PsFileType::OldPsFont, ".PFN", ".PFN", "", "Old PSfnt", 0, 0, nullptr},
    {PsFileType::NewPsFont, ".PNF", ".PNF", "", "New PSfnt", 0, 0, nullptr},
}};
// What kindOf gives for None.
constexpr PsFileKind noKind{PsFileType::None, "", "", "", "         ", 0, 0, nullptr};

// The row of a type; noKind for None.
constexpr const PsFileKind& kindOf(PsFileType type) {
    for (const PsFileKind& kind : psFileKinds)
        if (kind.type == type) return kind;
    return noKind;
}
constexpr bool everyTypeHasOneRow() {
    for (int t = 1; t <= static_cast<int>(PsFileType::NewPsFont); ++t) {
        int rows = 0;
        for (const PsFileKind& kind : psFileKinds) rows += kind.type == static_cast<PsFileType>(t);
        if (rows != 1) return false;
    }
    return true;
}
static_assert(everyTypeHasOneRow(), "each file type needs exactly one row in psFileKinds");

constexpr bool isPictureLibrary(PsFileType type) { return kindOf(type).readPicture != nullptr; }
constexpr bool isCharacterSet(PsFileType type) { return type != PsFileType::None && !isPictureLibrary(type); }
// The extension of the file a listed library needs beside it: the data
// file of a listed name file, else the name file; empty for character sets.
constexpr std::string_view companionExtension(const PsFileKind& kind) {
    return kind.listedExtension == kind.nameExtension ? kind.dataExtension : kind.nameExtension;
}

// The type of a directory entry's name by its last extension, any case.
PsFileType typeOfListedName(std::string_view name);
// The type of a file of a library by its last extension, whichever of its
// files it is (.DAT, .PNM and .SDR included); None for another name. A .PNM
// is taken as new PS; the caller decides between new and hires PS.
PsFileType typeOfLibraryName(std::string_view name);
// A file that begins with the PNG signature: an ordinary image, never a
// hires PS library.
bool isPngImage(const std::string& path);
// The last extension with its dot, or empty.
std::string_view extensionOf(std::string_view name);
bool sameLetters(std::string_view a, std::string_view b);
// The name without its last extension.
std::string baseNameOf(std::string_view name);
// The file beside a listed one with the same base name and the extension
// (".DAT") in any letter case: the listed file's case pattern when that file
// exists or none does, else the existing one.
std::string companionPath(const std::string& directory, std::string_view listedName, std::string_view extension);
// Data and name file of a listed file (the name file is empty for fonts).
std::string dataPathOf(const std::string& directory, std::string_view listedName, PsFileType type);
std::string namePathOf(const std::string& directory, std::string_view listedName, PsFileType type);

struct LibraryFile {
    PsFileType kind = PsFileType::None;  // the picture file of that type, None for a name file
    std::string path;
    pc::dos::Handle file = pc::dos::noHandle;
    uint16_t recordSize = 0;
    uint16_t headerSize = 0;
    uint16_t recordCount = 0;
    std::vector<uint8_t> recordBuffer;
    // The code of the first call that failed for another reason than a
    // missing file, or 0: what was read may not be the file's. The screens
    // show it all the same; an export must not write it.
    int16_t readError = 0;
    const uint8_t* data() const { return recordBuffer.data(); }
};

LibraryFile openLibraryFile(const std::string& path, uint16_t recordSize);
// The count the screens use: a word, so a file of more records counts them
// modulo 65,536.
uint16_t countRecords(LibraryFile& library);
// The same count in 32 bits: every record the file holds.
int32_t countAllRecords(LibraryFile& library);
// Record n (from 1) into recordBuffer; what lies past the end reads as zero.
void readRecord(LibraryFile& library, int32_t n);
// The picture in the record last read from a data file of a picture library.
PsBitmap pictureOf(const LibraryFile& pictures);
void closeLibraryFile(LibraryFile& library);

struct ImageLibrary {
    LibraryFile names;
    LibraryFile pictures;
    uint16_t pictureCount = 0;
};
ImageLibrary openImageLibrary(const std::string& directory, std::string_view listedName, PsFileType type);

// The library or character set a file on the command line belongs to: its
// listed file, its data file or its name file.
struct LibraryChoice {
    std::string path;        // the file it was chosen by, absolute
    std::string directory;   // absolute, ending in "/"
    std::string listedName;  // the name the browser lists it under
    PsFileType type = PsFileType::None;
    // Why there is none: the file is missing, a directory, not a regular
    // file, no PS file or a PNG image; or it is a name file shared by two
    // libraries (Ambiguous) or one whose pictures are missing (NoPictures:
    // listedName names the first kind's).
    enum class Problem : uint8_t {
        None,
        Missing,
        Directory,
        NotRegular,
        NotPs,
        PngImage,
        Ambiguous,
        NoPictures
    } problem = Problem::None;
    std::string otherName;  // with Ambiguous: the second listed file
};
// path may be relative to the current directory.
LibraryChoice libraryOfFile(const std::string& path);

// The 16 bytes without trailing zero bytes, then without trailing blanks.
std::string captionOf(const uint8_t* record);

}  // namespace psgallery
