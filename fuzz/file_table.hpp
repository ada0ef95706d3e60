// What the targets working in the DOS services' in-memory file table share.
#pragma once

#include "pc/dos_faults.hpp"

namespace fuzzing {

// Empties the file table when a run ends, so every run frees what it took
// and libFuzzer's leak check stays quiet.
struct EmptiedAfter {
    ~EmptiedAfter() { pc::dos::faults::clearMemoryFiles(); }
};

}  // namespace fuzzing
