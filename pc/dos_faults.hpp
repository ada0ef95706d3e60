// Fault injection and in-memory files under the DOS services, for tests and
// fuzzers only. Link the `pc_dos_faults` object library into the executable
// (target_link_libraries(x PRIVATE pc_dos_faults)); it replaces the plain
// system-call layer, so the programs users run carry none of this.
//
// With nothing set up the layer makes the plain calls and only counts them.
//
// Failing a call:
//     pc::dos::faults::reset();
//     pc::dos::faults::failCall(pc::dos::faults::Call::Read, 3, EIO);
//     ... the third read from now fails with EIO, the others succeed ...
//     pc::dos::faults::callCount(pc::dos::faults::Call::Read);  // reads made
//
// A failed call does nothing (a failed close still releases the descriptor,
// as Linux's does). EINTR is retried by pc/dos, so an injected EINTR shows
// only as one more call of that kind.
//
// In-memory files (fuzzers run without the disk):
//     pc::dos::faults::addMemoryFile("/mem/CLIP.NAM", bytes);
//     ... every DOS service now works on the table alone: open, read, seek,
//     size, directory search, attributes, create, write, rename, remove,
//     make and change directory. Directories exist as the folders of the
//     files added (and those made); the current directory starts at "/" ...
//     pc::dos::faults::clearMemoryFiles();  // back to the disk
// Memory files are regular, writable, dated 2000-01-01 00:00 UTC.
// Faults apply to memory files as to the disk.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pc::dos::faults {

// The kinds of call that are counted and can be failed.
enum class Call : uint8_t {
    Open,       // open, create
    Read,       // read
    Write,      // write
    Seek,       // lseek
    Close,      // close of a file
    Stat,       // stat, lstat, fstat, fstatat, access
    FindFirst,  // opendir
    FindNext,   // readdir
    MakeDirectory,
    Rename,     // rename, rename without replacing, link
    Remove,     // unlink, rmdir
    Directory,  // getcwd, chdir
};
constexpr int callKinds = 12;
std::string_view callName(Call kind);

// Forgets every fault and sets every count to 0 (memory files stay).
void reset();
// The nth call of the kind from now (1 is the next one) and the following
// times-1 calls of it fail with errnoValue; times < 0 fails every one from
// the nth on.
void failCall(Call kind, int64_t nth, int errnoValue, int64_t times = 1);
// The nth read from now returns at most bytes bytes (0: a premature end).
void shortRead(int64_t nth, int32_t bytes);
// Calls of the kind since the last reset.
int64_t callCount(Call kind);
// Calls failed or shortened since the last reset.
int64_t injectedCount();

// The in-memory file table. A path is absolute ("/" separated; "." and ".."
// resolved); adding a file replaces one of the same path.
void addMemoryFile(const std::string& path, std::string_view bytes);
void addMemoryDirectory(const std::string& path);
// The bytes of a memory file, or false when there is none.
bool memoryFile(const std::string& path, std::string& bytes);
// Empties the table, closes its descriptors and returns to the disk.
void clearMemoryFiles();

}  // namespace pc::dos::faults
