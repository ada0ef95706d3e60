// The program's main loop and its file browser: subdirectories in the left
// column, PS files in the right, a highlight bar moved by keys or mouse.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "psgallery/formats/library_file.hpp"
#include "psgallery/graphics/graphics.hpp"

namespace psgallery {

constexpr int maxDirEntries = 100;
constexpr int maxFileEntries = 400;
constexpr int visibleRows = 11;

struct FileEntry {
    std::string name;      // the full name as listed
    std::string baseName;  // the name without its last extension
    PsFileType type = PsFileType::None;
};

struct Selection {
    std::string name;  // empty: the program ends
    PsFileType type = PsFileType::None;
};

struct Browser {
    std::string currentDirectory;         // absolute, ending in "/"
    std::vector<std::string> dirEntries;  // "[PrevDir]" or a name with "/"
    std::vector<FileEntry> fileEntries;   // ascending byte order of full names
    Selection selection;
    int dirTop = 1;
    int dirRow = 1;
    int fileTop = 1;
    int fileRow = 1;
    int dirShown = 0;
    int fileShown = 0;
    bool rightActive = false;
    ScreenImage highlightBar;
};

extern Browser browser;

void scanDirectory(const std::string& directory);
Selection browseFiles(const std::string& directory, const std::string& title);
void drawBrowserLists();
void drawDirList();
void drawFileList();

// The whole program: browser, displays, and back, until Esc in the browser.
// It starts in startDirectory (empty: the current directory); a startFile
// there is shown at once, as a directory's only file would be.
void runProgram(const std::string& startDirectory = {}, const Selection& startFile = {});

}  // namespace psgallery
