// The PS picture libraries: the six file types, their companion files, and
// opening, counting and reading the fixed-size records of a data or name file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos.hpp"

namespace psgallery {

// The kind of a listed file, told by its extension.
enum class PsFileType : uint8_t { None, OldPs, NewPs, HiresPs, PMaster, OldPsFont, NewPsFont };

struct PsFileKind {
    PsFileType type;
    std::string_view listedExtension;  // the file the browser lists
    std::string_view dataExtension;    // the file holding the pictures or glyphs
    std::string_view nameExtension;    // captions; empty for character sets
    std::string_view typeName;         // exactly 9 characters
    uint16_t recordSize;               // bytes per picture record; 0 for character sets
    uint16_t headerSize;               // bytes in front of the first record
    uint16_t bitmapOffset;             // where the bitmap starts in a record
};

constexpr std::array<PsFileKind, 6> psFileKinds{{
    {PsFileType::OldPs, ".NAM", ".DAT", ".NAM", "old PS   ", 572, 0, 0},
    {PsFileType::NewPs, ".POG", ".POG", ".PNM", "new PS   ", 572, 10, 0},
    {PsFileType::HiresPs, ".PNG", ".PNG", ".PNM", "hires PS ", 572, 10, 0},
    {PsFileType::PMaster, ".SHP", ".SHP", ".SDR", "PMaster  ", 577, 0, 4},
    {PsFileType::OldPsFont, ".PFN", ".PFN", "", "Old PSfnt", 0, 0, 0},
    {PsFileType::NewPsFont, ".PNF", ".PNF", "", "New PSfnt", 0, 0, 0},
}};

// The row of a type other than None.
constexpr const PsFileKind& kindOf(PsFileType type) { return psFileKinds[static_cast<size_t>(type) - 1]; }
constexpr bool isPictureLibrary(PsFileType type) {
    return type != PsFileType::None && kindOf(type).recordSize != 0;
}
constexpr bool isCharacterSet(PsFileType type) { return type != PsFileType::None && kindOf(type).recordSize == 0; }

constexpr int bitmapBytes = 572;  // 88 x 52 one-bit pixels
constexpr int nameRecordBytes = 16;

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
    uint16_t recordData = 0;  // where the caller's bytes start in recordBuffer
    // A call failed for another reason than a missing file: what was read
    // may not be the file's. The screens show it all the same; an export
    // must not write it.
    bool readFailed = false;
    const uint8_t* data() const { return recordBuffer.data() + recordData; }
};

LibraryFile openLibraryFile(const std::string& path, uint16_t recordSize);
uint16_t countRecords(LibraryFile& library);
// Record n (from 1) into recordBuffer; what lies past the end reads as zero.
void readRecord(LibraryFile& library, int32_t n);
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
    // Why there is none: the file is missing or no file, is no PS file, is a
    // PNG image, or is a .PNM shared by a new and a hires PS library.
    enum class Problem : uint8_t { None, Missing, NotPs, PngImage, Ambiguous } problem = Problem::None;
    std::string otherName;   // with Ambiguous: the second data file
};
// path may be relative to the current directory.
LibraryChoice libraryOfFile(const std::string& path);

// The 16 bytes without trailing zero bytes, then without trailing blanks.
std::string captionOf(const uint8_t* record);

}  // namespace psgallery
