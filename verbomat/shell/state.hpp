// The shell's program-wide state: the directories, the selected document and
// the menu positions. runProgram sets it afresh.
#pragma once

#include "pc/dos.hpp"

#include <cstdint>
#include <string>

namespace verbomat {

struct ShellState {
    std::string startDirectory;
    std::string currentDirectory;  // absolute, ending in "/"
    std::string currentDrive;      // mount point of currentDirectory, named as the "drive"
    std::string fileMask = "*.*";  // "*.*" until a file is selected, then its name
    std::string fileSpec;          // currentDirectory + fileMask, kept whole
    bool fileSelected = false;
    pc::dos::Handle document = pc::dos::noHandle;
    int16_t menuIndex = 0;
    int16_t fileItem = 0;
    int16_t evaluateItem = 0;
    bool quitRequested = false;
    bool mainScreenUp = false;
    int16_t lastSearchError = 0;
    std::string splitDirectory;  // directory part of the path most recently split
    uint8_t startAttr = 0x07;
};

extern ShellState shell;

// "File Spec: " and fileSpec, cut to 60 characters where it is shown.
void showFileSpec();
// Rows 3-23, columns 3-78.
void clearWorkArea();

}  // namespace verbomat
