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

// Type codes of listed files (PsFileType).
constexpr uint8_t OldPs = 1;
constexpr uint8_t NewPs = 2;
constexpr uint8_t HiresPs = 3;
constexpr uint8_t PMaster = 4;
constexpr uint8_t OldPsFont = 5;
constexpr uint8_t NewPsFont = 6;

constexpr std::array<std::string_view, 7> listedExtensions{"", ".NAM", ".POG", ".PNG", ".SHP", ".PFN", ".PNF"};
constexpr std::array<std::string_view, 7> dataExtensions{"", ".DAT", ".POG", ".PNG", ".SHP", ".PFN", ".PNF"};
constexpr std::array<std::string_view, 5> nameExtensions{"", ".NAM", ".PNM", ".PNM", ".SDR"};
constexpr std::array<std::string_view, 7> typeNames{"        ",  "old PS   ", "new PS   ", "hires PS ",
                                                    "PMaster  ", "Old PSfnt", "New PSfnt"};

constexpr int bitmapBytes = 572;  // 88 x 52 one-bit pixels
constexpr int nameRecordBytes = 16;

// Type code of a directory entry's name by its last extension, any case.
uint8_t typeOfListedName(std::string_view name);
// The name without its last extension.
std::string baseNameOf(std::string_view name);
// The file beside a listed one with the same base name and the extension
// (".DAT") in any letter case: the listed file's case pattern when that file
// exists or none does, else the existing one.
std::string companionPath(const std::string& directory, std::string_view listedName, std::string_view extension);
// Data and name file of a listed file (the name file is empty for fonts).
std::string dataPathOf(const std::string& directory, std::string_view listedName, uint8_t type);
std::string namePathOf(const std::string& directory, std::string_view listedName, uint8_t type);

struct LibraryFile {
    uint8_t kind = 0;  // 1 .DAT, 2 .POG, 3 .PNG, 4 .SHP, 0 any other
    std::string path;
    pc::dos::Handle file = pc::dos::noHandle;
    uint16_t recordSize = 0;
    uint16_t headerSize = 0;
    uint16_t recordCount = 0;
    std::vector<uint8_t> recordBuffer;
    uint16_t recordData = 0;  // where the caller's bytes start in recordBuffer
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
ImageLibrary openImageLibrary(const std::string& directory, std::string_view listedName, uint8_t type);

// The 16 bytes without trailing zero bytes, then without trailing blanks.
std::string captionOf(const uint8_t* record);

}  // namespace psgallery
