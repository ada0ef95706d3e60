// psgallery --export: a picture library's pictures as PNG files, a
// character set as a BDF font with a PNG sheet of its characters. No screen
// is needed; messages go to stdout and stderr.
#pragma once

#include <string>
#include <vector>

#include "psgallery/export/png_file.hpp"
#include "psgallery/formats/library_file.hpp"
#include "psgallery/formats/ps_font.hpp"

namespace psgallery {

// A file name part made of letters, digits, "-" and "_"; others become "_".
std::string safeFileName(std::string_view text);
// NNN-caption.png or NNN.png; n from 1, at least three digits, more when
// the library holds more than 999 pictures.
std::string pictureFileName(int n, int count, const std::string& caption);

// One file to write: its name in the target folder and its bytes' source.
struct ExportItem {
    std::string name;
    InkBitmap bitmap;   // a picture or the character sheet
    std::string title;  // the PNG's Title, UTF-8
    std::string text;   // a BDF font: written as it stands
    bool isText = false;
};

// What a library or character set exports, and what could not be.
struct ExportPlan {
    std::vector<ExportItem> items;
    std::string shortfall;  // empty, or why not everything could be exported
    std::string failure;    // empty, or the file that could not be read: nothing is written
    std::string what;       // "pictures" or "characters"
    int held = 0;           // pictures or characters found
};
ExportPlan planExport(const LibraryChoice& choice);

// The size of a regular file, looked at before it is opened (opening a FIFO
// would wait for a writer); -1 with the reason when it is none.
int32_t regularFileSize(const std::string& path, std::string& reason);

// A picture library opened to be written out (the caller closes both
// files): its data file looked at first, the pictures it holds counted
// past the screens' 16-bit count. failure ("FILE: reason"): nothing may be
// written; shortfall: what the file lacks, the pictures held may be.
struct OpenedPictures {
    ImageLibrary library;
    int32_t held = 0;
    std::string failure;
    std::string shortfall;
};
OpenedPictures openPictures(const LibraryChoice& choice);
// After reading: "FILE: reason" for a read that failed, else empty.
std::string readFailure(const ImageLibrary& library);
// A character set loaded to be written out, with failure and shortfall as
// for pictures; loaded when there is a font to look at.
struct LoadedFont {
    PsFont font;
    std::string path;
    bool loaded = false;
    std::string failure;
    std::string shortfall;
};
LoadedFont loadFont(const LibraryChoice& choice);
// Every character wider than one pixel as running text, as the font page
// sets it, on one sheet 320 pixels wide: whole bytes drawn, ink black.
InkBitmap characterSheet(const PsFont& font);

// The whole command: writes the plan into targetDirectory (empty: a folder
// named after the base name in the current directory, made when missing).
// Exit status 0 when everything was written, 1 when anything was not.
int exportLibrary(const LibraryChoice& choice, const std::string& targetDirectory, bool replace);

}  // namespace psgallery
