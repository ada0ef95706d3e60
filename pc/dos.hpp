// DOS file and directory services on Linux. Every call leaves the pending
// error code (0 on success) the way the run-time's I/O result does: a failed
// call's errno mapped to the DOS code with the same meaning.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc::dos {

// Attribute bits of a directory entry.
constexpr uint8_t attrReadOnly = 0x01;
constexpr uint8_t attrHidden = 0x02;
constexpr uint8_t attrSystem = 0x04;
constexpr uint8_t attrVolume = 0x08;
constexpr uint8_t attrDirectory = 0x10;
constexpr uint8_t attrArchive = 0x20;
constexpr uint8_t attrAnyFile = 0x3F;

// DOS error codes the mapping produces.
constexpr int16_t errFileNotFound = 2;
constexpr int16_t errPathNotFound = 3;
constexpr int16_t errTooManyOpen = 4;
constexpr int16_t errAccessDenied = 5;
constexpr int16_t errInvalidHandle = 6;
constexpr int16_t errNoMemory = 8;
constexpr int16_t errInvalidAccess = 12;
constexpr int16_t errNoMoreFiles = 18;
constexpr int16_t errReadFault = 100;
constexpr int16_t errWriteFault = 101;
constexpr int16_t errWriteProtected = 150;
constexpr int16_t errNotReady = 152;
constexpr int16_t errFileSizeOverflow = 242;

// An errno with no DOS code of its own is pending as unlistedErrno + errno,
// so that it never reads as the listed DOS code of the same number (EXDEV
// is 18, as "no more files" is).
constexpr int16_t unlistedErrno = 0x4000;
// The errno an unlisted code stands for, or 0 for a DOS code.
constexpr int errnoOfUnlisted(int16_t code) { return code > unlistedErrno ? code - unlistedErrno : 0; }
// The errno a code stands for: the one it was mapped from, the listed
// code's usual errno, or 0 for a code with no errno (such as 18).
int errnoOf(int16_t code);

// The pending error code; taking it clears it.
int16_t takeError();
// Looks without clearing.
int16_t peekError();
// The errno of the failed call that left the pending code; 0 when the code
// has another cause (a special file refused, a handle never opened).
int pendingErrno();
void setError(int16_t code);
// errno of a failed call on path to its DOS code. ENOENT is 3 when a
// directory on the way to the path is missing, else 2.
int16_t codeForErrno(int errnoValue, const std::string& path);

// ------------------------------------------------------------- directories
// Absolute, always ending in "/".
std::string currentDirectory();
// False (code pending) when the directory cannot be entered.
bool changeDirectory(const std::string& path);
// The home directory, ending in "/".
std::string homeDirectory();
// Absolute form of path against base (a directory ending in "/"), "." and
// ".." resolved textually the way a shell's cd does, "~/" meaning home. A
// directory keeps its trailing "/" when the input had one.
std::string normalisePath(const std::string& path, const std::string& base);
// The directory part of a path ("/a/b/c.txt" -> "/a/b/") and the name part.
std::string directoryOf(const std::string& path);
std::string nameOf(const std::string& path);
// The mount point of the file system holding path, for messages that name a
// "drive". Always ends in "/".
std::string mountPointOf(const std::string& path);

// The attribute byte of an entry: directory 10h (a link counts as what it
// points to), hidden 02h for a dot-name, system 04h for anything that is not
// a regular file or directory (broken links included), read-only 01h for a
// regular file the user cannot write, archive 20h on every regular file.
// Returns false (code pending) when the entry does not exist at all.
bool attributesOf(const std::string& path, uint8_t& attr);

struct DirEntry {
    std::string name;  // the name as stored, bytes unchanged
    uint8_t attr = 0;
    // A regular file's DOS packed date and time and its size (capped at
    // 2^31-1). A search leaves both 0 for other entries: their bits come
    // from the directory record alone, without a stat.
    uint32_t time = 0;
    int32_t size = 0;
};

// Directory search. The pattern is a directory followed by a name pattern
// ("*.*" or "*" every name, "?" one character, otherwise an exact name).
// Ordinary files always match; hidden, system and directory entries only
// when their bit is in the mask. "." and ".." are never returned. Entries
// come in ascending byte order of their names.
struct Search {
    std::vector<DirEntry> entries;
    size_t next = 0;
    DirEntry found;  // the current match
};
// 0 and the first match in search.found, or the error code (18 when nothing
// matches, 3 for a missing directory, 5 for one that cannot be read); the
// code is pending as well.
int16_t findFirst(const std::string& pattern, uint8_t attrMask, Search& search);
int16_t findNext(Search& search);
// A regular file of exactly this path (ordinary, read-only or archive).
bool findExact(const std::string& path, DirEntry* entry = nullptr);

// ------------------------------------------------------------------- files
enum class OpenMode : uint8_t { Read, Write, ReadWrite };
using Handle = int32_t;
constexpr Handle noHandle = -1;

// Opens an existing regular file; anything else that exists (a directory, a
// FIFO, a socket, a device) is refused with code 5 before it is opened.
// ReadWrite falls back to reading when writing is
// refused (a read-only file or medium), so read-only files can be viewed;
// openedReadOnly tells which it got.
Handle open(const std::string& path, OpenMode mode, bool* openedReadOnly = nullptr);
// Creates the file, or empties an existing one, open for reading and writing.
Handle create(const std::string& path);
// Creates a file that must not exist yet (never replacing one; an existing
// one gives code 5), open for reading and writing.
Handle createNew(const std::string& path);
// Bytes actually read: count unless the file ends first; 0 on an error,
// with the code pending.
int32_t read(Handle h, void* buffer, int32_t count);
int32_t write(Handle h, const void* buffer, int32_t count);
bool seek(Handle h, int32_t position);
int32_t position(Handle h);
// Size in bytes, or -1 on error.
int32_t fileSize(Handle h);
bool close(Handle h);

// Moves a file to a new name. With replace false an existing target is
// never replaced: the call fails with code 5 and both files stay as they
// were.
bool rename(const std::string& from, const std::string& to, bool replace);
bool removeFile(const std::string& path);
// False (code pending) unless the directory was made; an existing one gives
// code 5, as DOS's MKDIR does.
bool makeDirectory(const std::string& path);
// Removes an empty directory (rmdir: never what it holds); false with the
// code pending otherwise.
bool removeDirectory(const std::string& path);

// Open handles the services hold now; tests use it to see nothing leaks.
int32_t openHandleCount();

}  // namespace pc::dos
