// A file the export writes: made under a temporary name beside its final
// one and moved there only when it is whole, so no half-written file ever
// stands under a final name and nothing is replaced unless asked.
#pragma once

#include <cstdint>
#include <string>

#include "pc/dos.hpp"

namespace psgallery {

struct TargetFile {
    std::string finalPath;
    std::string temporaryPath;
    pc::dos::Handle handle = pc::dos::noHandle;
    bool failed = false;    // a write failed; the file is not kept
    int16_t errorCode = 0;  // the DOS code of the first failure
};

// Creates the temporary file; false (with the code) when it cannot.
bool openTarget(TargetFile& target, const std::string& finalPath);
// Appends bytes; a failure is remembered for finishTarget.
void writeTarget(TargetFile& target, const void* bytes, size_t count);
// Closes the file and moves it to its final name, replacing a file there
// only with replace. On any failure the temporary file is removed.
enum class TargetResult : uint8_t { Written, Exists, Failed };
TargetResult finishTarget(TargetFile& target, bool replace);
// Removes the temporary file (after a failure of the caller's own).
void discardTarget(TargetFile& target);

// A failed call's DOS code on path in the words of strerror, as Linux
// tools report it ("Is a directory" where code 5 met a directory).
std::string reasonOf(int16_t code, const std::string& path);

}  // namespace psgallery
