// The system-call layer for tests and fuzzers: counts every call, fails the
// ones asked for, and serves an in-memory file table in place of the disk.
#include "pc/dos_faults.hpp"
#include "pc/dos_sys.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <map>
#include <memory>
#include <set>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace pc::dos::faults {

namespace {

// One request to disturb calls of a kind. The range first..last is inclusive and in absolute call
// numbers, so failCall and shortRead turn their relative nth into these numbers when the rule is
// added.
struct Rule {
    Call kind;
    int64_t first;  // call number (since reset) of the first failure
    int64_t last;   // and of the last; INT64_MAX for every one after
    int errnoValue;
    int32_t shortBytes;  // >= 0: a short read instead of a failure
};

std::array<int64_t, callKinds> counts{};
int64_t injected = 0;
std::vector<Rule> rules;

// The rule that applies to the call being made now, counted.
const Rule* count(Call kind) {
    const int64_t n = ++counts[static_cast<size_t>(kind)];
    for (const Rule& rule : rules) {
        if (rule.kind == kind && n >= rule.first && n <= rule.last) {
            ++injected;
            return &rule;
        }
    }
    return nullptr;
}

// True (errno set) when the call being made now must fail.
bool fails(Call kind) {
    // count has already raised injected for a match, which is why a rule that is not applied here
    // has to take that back.
    const Rule* rule = count(kind);
    if (rule == nullptr || rule->shortBytes >= 0) {
        if (rule != nullptr) --injected;  // a short-read rule on another kind: not applied
        return false;
    }
    errno = rule->errnoValue;
    return true;
}

// ------------------------------------------------------------ memory table
constexpr int memoryFdBase = 1 << 24;
constexpr time_t memoryTime = 946684800;  // 2000-01-01 00:00 UTC

// An open descriptor holds the path and not the bytes, so two descriptors on one path see each
// other's writes, while each keeps its own position. memoryMove rewrites the path to keep open
// descriptors attached to a moved file.
struct OpenFile {
    std::string path;
    off_t position = 0;
    bool writable = false;
    bool append = false;
};

// An open directory listing. The names are gathered once by opendir, so entries created or removed
// later do not change a listing in progress. entry is the buffer that readdir hands out.
struct MemoryDir {
    dirent entry{};
    std::vector<std::pair<std::string, unsigned char>> names;
    size_t next = 0;
    int fd = -1;
};

// Switched on by adding a memory file or directory and off by clearMemoryFiles. Calls that take a
// path choose table or disk by this flag; calls that take a descriptor choose by its number, so a
// real descriptor opened earlier still reaches the kernel.
bool memoryMode = false;
std::map<std::string, std::string> files;  // absolute path -> bytes
// Lookups compare whole strings, so a path must go through clean or resolve before it is stored or
// searched here or in files.
std::set<std::string> dirs;                // absolute, no trailing "/" except the root
std::string cwd = "/";
std::map<int, OpenFile> openFiles;
std::map<int, std::string> dirFds;  // descriptors of open memory directories
// The key is the address of the MemoryDir the entry owns. A DIR* found here belongs to the table,
// and one that is not found goes to the C library.
std::map<DIR*, std::unique_ptr<MemoryDir>> openDirs;
// Files and directories draw from the same sequence. clearMemoryFiles does not rewind it, so a
// descriptor kept from before a clear is not mistaken for a newer file.
int nextFd = memoryFdBase;

// Gives the one spelling used as a table key: absolute, without empty, "." or ".." parts and
// without a trailing slash. For "../b/./c/" against "/a/x" the joined text is "/a/x/../b/./c/";
// ".." drops x, and the result is "/a/b/c". A ".." at the root has nothing to drop and stays at
// the root.
std::string clean(const std::string& path, const std::string& base) {
    std::string full = base;
    if (!path.empty() && path[0] == '/') {
        full = path;
    } else {
        full += '/';
        full.append(path);
    }
    std::vector<std::string> parts;
    size_t i = 0;
    while (i <= full.size()) {
        size_t slash = full.find('/', i);
        if (slash == std::string::npos) slash = full.size();
        const std::string part = full.substr(i, slash - i);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = slash + 1;
    }
    std::string out;
    for (const std::string& part : parts) {
        out += '/';
        out.append(part);
    }
    return out.empty() ? "/" : out;
}

// Expects a cleaned path. "/a/b" gives "/a", and both "/a" and "/" give "/", which is what lets
// the loop in addParents end.
std::string parentOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

void addParents(const std::string& path) {
    for (std::string dir = parentOf(path);; dir = parentOf(dir)) {
        dirs.insert(dir);
        if (dir == "/") break;
    }
}

// Follows the rule of the "at" calls: an absolute name ignores dirFd, and a relative one starts at
// the directory that dirFd was opened on. AT_FDCWD, or a descriptor not in dirFds, means the
// table's own current directory.
std::string resolve(int dirFd, const char* name) {
    if (name[0] != '/' && dirFd != AT_FDCWD) {
        const auto it = dirFds.find(dirFd);
        if (it != dirFds.end()) return clean(name, it->second);
    }
    return clean(name, cwd);
}

// Tested by range and not by lookup, so a memory descriptor that is already closed ends in EBADF
// from the table instead of being passed to the kernel. The base is 16777216, while the kernel
// hands out the lowest free number.
bool isMemoryFd(int fd) { return fd >= memoryFdBase; }

int memoryStat(const std::string& path, struct stat* info) {
    *info = {};
    info->st_mtime = memoryTime;
    info->st_nlink = 1;
    // The owner is the effective user, so the owner bits of the modes below are the ones that
    // apply: 0644 reads as a file this user can write.
    info->st_uid = ::geteuid();
    info->st_gid = ::getegid();
    if (const auto it = files.find(path); it != files.end()) {
        info->st_mode = S_IFREG | 0644;
        info->st_size = static_cast<off_t>(it->second.size());
        return 0;
    }
    if (dirs.count(path) != 0) {
        info->st_mode = S_IFDIR | 0755;
        info->st_size = 4096;
        return 0;
    }
    // A parent that is itself a file gives ENOTDIR: with a file "/a", asking for "/a/b" fails this
    // way, while a name that is simply absent gives ENOENT.
    errno = files.count(parentOf(path)) != 0 ? ENOTDIR : ENOENT;
    return -1;
}

// Expects a resolved path. The checks come before any change, so a refused open neither creates
// nor empties a file. A new file needs O_CREAT and an existing parent directory; O_EXCL matters
// only when the file is already there.
int memoryOpen(const std::string& path, int flags) {
    if (dirs.count(path) != 0) {
        errno = EISDIR;
        return -1;
    }
    auto it = files.find(path);
    if (it == files.end()) {
        if ((flags & O_CREAT) == 0 || dirs.count(parentOf(path)) == 0) {
            errno = files.count(parentOf(path)) != 0 ? ENOTDIR : ENOENT;
            return -1;
        }
        it = files.emplace(path, std::string()).first;
    } else if ((flags & O_CREAT) != 0 && (flags & O_EXCL) != 0) {
        errno = EEXIST;
        return -1;
    }
    const int access = flags & O_ACCMODE;
    // Truncation needs write access, so O_TRUNC with O_RDONLY leaves the bytes alone. Other
    // descriptors open on the path see the emptied file as well, and their positions do not move.
    if ((flags & O_TRUNC) != 0 && access != O_RDONLY) it->second.clear();
    const int fd = nextFd++;
    openFiles[fd] = OpenFile{path, 0, access != O_RDONLY, (flags & O_APPEND) != 0};
    return fd;
}

// The pointer stays valid until this descriptor is closed or the table is cleared, since map nodes
// do not move when others are added. On nullptr errno is already set and callers just return -1.
OpenFile* memoryFile(int fd) {
    const auto it = openFiles.find(fd);
    if (it == openFiles.end()) {
        errno = EBADF;
        return nullptr;
    }
    return &it->second;
}

}  // namespace

std::string_view callName(Call kind) {
    // Indexed by the numeric value of Call, so the order here must follow the enumerators.
    constexpr std::array<std::string_view, callKinds> names = {
        "open",       "read",      "write",          "seek",   "close",  "stat",
        "find-first", "find-next", "make-directory", "rename", "remove", "directory",
    };
    return names[static_cast<size_t>(kind)];
}

// Restarts the counting and drops the rules but leaves the memory table as it is; clearMemoryFiles
// does the opposite.
void reset() {
    counts = {};
    injected = 0;
    rules.clear();
}

void failCall(Call kind, int64_t nth, int errnoValue, int64_t times) {
    // nth counts from now, with 1 meaning the next call, and values below 1 are taken as 1. After
    // 3 calls of this kind, nth 2 and times 2 give first 5 and last 6. A negative times has no
    // end, and 0 counts as 1.
    const int64_t first = counts[static_cast<size_t>(kind)] + std::max<int64_t>(nth, 1);
    const int64_t last = times < 0 ? INT64_MAX : first + std::max<int64_t>(times, 1) - 1;
    rules.push_back(Rule{kind, first, last, errnoValue, -1});
}

void shortRead(int64_t nth, int32_t bytes) {
    const int64_t first = counts[static_cast<size_t>(Call::Read)] + std::max<int64_t>(nth, 1);
    // The range is a single call and the errno is unused. With bytes 0 the read returns 0, which a
    // caller sees as the end of the file.
    rules.push_back(Rule{Call::Read, first, first, 0, std::max<int32_t>(bytes, 0)});
}

// Includes the calls that were made to fail, since counting comes before the decision.
int64_t callCount(Call kind) { return counts[static_cast<size_t>(kind)]; }
int64_t injectedCount() { return injected; }

// A relative path hangs from the root and not from the table's current directory. Adding a path
// again replaces its bytes, and missing parent directories are created.
void addMemoryFile(const std::string& path, std::string_view bytes) {
    memoryMode = true;
    const std::string at = clean(path, "/");
    files[at] = std::string(bytes);
    dirs.insert("/");
    addParents(at);
}

void addMemoryDirectory(const std::string& path) {
    memoryMode = true;
    const std::string at = clean(path, "/");
    dirs.insert(at);
    addParents(at);
}

bool memoryFile(const std::string& path, std::string& bytes) {
    const auto it = files.find(clean(path, "/"));
    if (it == files.end()) return false;
    bytes = it->second;
    return true;
}

void clearMemoryFiles() {
    memoryMode = false;
    files.clear();
    dirs.clear();
    // A directory entered with chdir is gone from the table now, so the next use has to start from
    // the root again.
    cwd.assign(1, '/');
    openFiles.clear();
    dirFds.clear();
    openDirs.clear();
}

}  // namespace pc::dos::faults

// ------------------------------------------------------- the layer itself
namespace pc::dos::sys {

using faults::Call;
using namespace faults;  // the table's internals above

// The order used throughout this layer: count and perhaps fail first, then choose table or disk.
// An injected failure therefore has no effect on either one, except in close. In the table mode is
// ignored.
int open(const char* path, int flags, mode_t mode) {
    if (fails(Call::Open)) return -1;
    if (memoryMode) return memoryOpen(resolve(AT_FDCWD, path), flags);
    return ::open(path, flags, mode);
}

ssize_t read(int fd, void* buffer, size_t count) {
    // Qualified because the parameter count hides the function of that name. This calls it
    // directly instead of fails, as a short-read rule has to be seen here.
    const Rule* rule = faults::count(Call::Read);
    if (rule != nullptr && rule->shortBytes < 0) {
        errno = rule->errnoValue;
        return -1;
    }
    // Only lowers the request, so a rule for 10 bytes on a request for 4 still asks for 4. It
    // applies to real descriptors too.
    if (rule != nullptr) count = std::min(count, static_cast<size_t>(rule->shortBytes));
    if (!isMemoryFd(fd)) return ::read(fd, buffer, count);
    OpenFile* file = memoryFile(fd);
    if (file == nullptr) return -1;
    const std::string& bytes = files[file->path];
    // A position past the end, which lseek permits, would make this negative; held at 0, it reads
    // as end of file.
    const off_t available = std::max<off_t>(static_cast<off_t>(bytes.size()) - file->position, 0);
    const size_t got = std::min(count, static_cast<size_t>(available));
    if (got > 0) std::memcpy(buffer, bytes.data() + file->position, got);
    file->position += static_cast<off_t>(got);
    return static_cast<ssize_t>(got);
}

ssize_t write(int fd, const void* buffer, size_t count) {
    if (fails(Call::Write)) return -1;
    if (!isMemoryFd(fd)) return ::write(fd, buffer, count);
    OpenFile* file = memoryFile(fd);
    if (file == nullptr) return -1;
    if (!file->writable) {
        errno = EBADF;
        return -1;
    }
    std::string& bytes = files[file->path];
    // Done on each write, so an appending descriptor follows growth made through other
    // descriptors, wherever it was moved before.
    if (file->append) file->position = static_cast<off_t>(bytes.size());
    const size_t at = static_cast<size_t>(file->position);
    // Fills a gap left by seeking past the end with zeros. With 3 bytes, position 10 and count 2,
    // the file grows to 12 and bytes 3 to 9 are zero.
    if (bytes.size() < at + count) bytes.resize(at + count, '\0');
    std::memcpy(bytes.data() + at, buffer, count);
    file->position += static_cast<off_t>(count);
    return static_cast<ssize_t>(count);
}

off_t lseek(int fd, off_t offset, int whence) {
    if (fails(Call::Seek)) return -1;
    if (!isMemoryFd(fd)) return ::lseek(fd, offset, whence);
    OpenFile* file = memoryFile(fd);
    if (file == nullptr) return -1;
    const off_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? file->position
                                            : static_cast<off_t>(files[file->path].size());
    // A whence that is none of the three took the file size as its base above, but is refused here
    // before it can move anything. Positions beyond the end are allowed: the file grows only on a
    // write.
    if (base + offset < 0 || (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END)) {
        errno = EINVAL;
        return -1;
    }
    file->position = base + offset;
    return file->position;
}

int close(int fd) {
    // Linux releases the descriptor even when close reports an error.
    const bool failed = fails(Call::Close);
    // Saved now because the actual close below may overwrite errno. Without an injected failure
    // the value is not used.
    const int failure = errno;
    int result = 0;
    if (isMemoryFd(fd)) {
        result = openFiles.erase(fd) == 1 ? 0 : (errno = EBADF, -1);
    } else {
        result = ::close(fd);
    }
    if (failed) {
        errno = failure;
        return -1;
    }
    return result;
}

int fstat(int fd, struct stat* info) {
    if (fails(Call::Stat)) return -1;
    if (!isMemoryFd(fd)) return ::fstat(fd, info);
    // Directory descriptors come from the same number range as files but live in dirFds, so they
    // are looked up before memoryFile would answer EBADF.
    if (const auto dir = dirFds.find(fd); dir != dirFds.end()) return memoryStat(dir->second, info);
    OpenFile* file = memoryFile(fd);
    return file == nullptr ? -1 : memoryStat(file->path, info);
}

// Not counted, so no rule can fail it. Memory descriptors have no flags to clear and simply
// succeed.
int makeBlocking(int fd) {
    if (isMemoryFd(fd)) return 0;
    const int flags = ::fcntl(fd, F_GETFL);
    return flags < 0 ? -1 : ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

int stat(const char* path, struct stat* info) {
    if (fails(Call::Stat)) return -1;
    if (memoryMode) return memoryStat(resolve(AT_FDCWD, path), info);
    return ::stat(path, info);
}

// The table holds no links, so there this gives the same answer as stat; only on disk do the two
// differ.
int lstat(const char* path, struct stat* info) {
    if (fails(Call::Stat)) return -1;
    if (memoryMode) return memoryStat(resolve(AT_FDCWD, path), info);
    return ::lstat(path, info);
}

int fstatat(int dirFd, const char* name, struct stat* info, int flags) {
    if (fails(Call::Stat)) return -1;
    if (memoryMode) return memoryStat(resolve(dirFd, name), info);
    return ::fstatat(dirFd, name, info, flags);
}

int faccessat(int dirFd, const char* name, int mode, int flags) {
    if (fails(Call::Stat)) return -1;
    if (memoryMode) {
        struct stat info {};
        // In the table access comes down to existence; mode and flags are not looked at.
        return memoryStat(resolve(dirFd, name), &info);
    }
    return ::faccessat(dirFd, name, mode, flags);
}

bool readOnlyFileSystem(int dirFd) {
    if (isMemoryFd(dirFd)) return false;
    struct statvfs info {};
    // A failing fstatvfs counts as not read-only.
    return ::fstatvfs(dirFd, &info) == 0 && (info.f_flag & ST_RDONLY) != 0;
}

DIR* opendir(const char* path) {
    if (fails(Call::FindFirst)) return nullptr;
    if (!memoryMode) return ::opendir(path);
    const std::string at = resolve(AT_FDCWD, path);
    if (dirs.count(at) == 0) {
        errno = files.count(at) != 0 ? ENOTDIR : ENOENT;
        return nullptr;
    }
    auto dir = std::make_unique<MemoryDir>();
    // The trailing slash keeps "/ab" out of a listing of "/a". The root already ends in one, and a
    // second would match nothing.
    const std::string prefix = at == "/" ? "/" : at + "/";
    for (const auto& [file, bytes] : files) {
        // Takes direct children only: for "/a", the file "/a/x" is listed, but "/a/b/x" has
        // another slash after the prefix and is left out.
        if (file.rfind(prefix, 0) == 0 && file.find('/', prefix.size()) == std::string::npos)
            dir->names.emplace_back(file.substr(prefix.size()), DT_REG);
    }
    for (const std::string& sub : dirs) {
        // The root begins with its own prefix "/", so without the first test it would list itself
        // under an empty name.
        if (sub != at && sub.rfind(prefix, 0) == 0 && sub.find('/', prefix.size()) == std::string::npos)
            dir->names.emplace_back(sub.substr(prefix.size()), DT_DIR);
    }
    dir->names.emplace_back(".", DT_DIR);
    dir->names.emplace_back("..", DT_DIR);
    dir->fd = nextFd++;
    dirFds[dir->fd] = at;
    // Only an opaque key: this layer looks it up in openDirs and does not treat it as a C library
    // DIR. It is taken before the move below empties dir.
    DIR* handle = reinterpret_cast<DIR*>(dir.get());
    openDirs[handle] = std::move(dir);
    return handle;
}

dirent* readdir(DIR* dir) {
    if (fails(Call::FindNext)) return nullptr;
    const auto it = openDirs.find(dir);
    if (it == openDirs.end()) return ::readdir(dir);
    MemoryDir& memory = *it->second;
    // The end of the listing leaves errno alone, while an injected failure sets it. As with the C
    // library, a caller has to clear errno first to tell the two apart.
    if (memory.next >= memory.names.size()) return nullptr;
    const auto& [name, type] = memory.names[memory.next++];
    memory.entry = dirent{};
    // At most one byte less than the buffer is copied into the zeroed entry, so the name is always
    // terminated. The entry is overwritten by the next readdir on this directory and freed by
    // closedir.
    const size_t length = std::min(name.size(), sizeof memory.entry.d_name - 1);
    std::memcpy(memory.entry.d_name, name.data(), length);
    memory.entry.d_type = type;
    return &memory.entry;
}

int closedir(DIR* dir) {
    const auto it = openDirs.find(dir);
    if (it == openDirs.end()) return ::closedir(dir);
    // The descriptor is read from the object that the next line destroys, so it has to go first.
    dirFds.erase(it->second->fd);
    openDirs.erase(it);
    return 0;
}

int dirfd(DIR* dir) {
    const auto it = openDirs.find(dir);
    return it == openDirs.end() ? ::dirfd(dir) : it->second->fd;
}

int mkdir(const char* path, mode_t mode) {
    if (fails(Call::MakeDirectory)) return -1;
    if (!memoryMode) return ::mkdir(path, mode);
    const std::string at = resolve(AT_FDCWD, path);
    if (dirs.count(at) != 0 || files.count(at) != 0) {
        errno = EEXIST;
        return -1;
    }
    if (dirs.count(parentOf(at)) == 0) {
        errno = ENOENT;
        return -1;
    }
    dirs.insert(at);
    return 0;
}

int rmdir(const char* path) {
    if (fails(Call::Remove)) return -1;
    if (!memoryMode) return ::rmdir(path);
    const std::string at = resolve(AT_FDCWD, path);
    if (dirs.count(at) == 0) {
        errno = files.count(at) != 0 ? ENOTDIR : ENOENT;
        return -1;
    }
    const std::string inside = at == "/" ? at : at + "/";
    const auto holds = [&](const auto& set) {
        // Keys are sorted, so if a file lies under the directory, the first key not below "/a/" is
        // one of them, and a single look is enough.
        const auto it = set.lower_bound(inside);
        return it != set.end() && it->first.compare(0, inside.size(), inside) == 0;
    };
    const auto dirAfter = dirs.upper_bound(at);
    if (at == "/" || holds(files) || (dirAfter != dirs.end() && dirAfter->compare(0, inside.size(), inside) == 0)) {
        errno = at == "/" ? EBUSY : ENOTEMPTY;
        return -1;
    }
    dirs.erase(at);
    return 0;
}

namespace {

// Moves or copies a memory file; replace false keeps an existing target.
int memoryMove(const char* from, const char* to, bool replace, bool keepSource) {
    const std::string source = resolve(AT_FDCWD, from);
    const std::string target = resolve(AT_FDCWD, to);
    const auto it = files.find(source);
    if (it == files.end()) {
        errno = dirs.count(source) != 0 ? EXDEV : ENOENT;  // directories stay where they are
        return -1;
    }
    if (dirs.count(target) != 0 || (!replace && files.count(target) != 0)) {
        errno = dirs.count(target) != 0 ? EISDIR : EEXIST;
        return -1;
    }
    if (dirs.count(parentOf(target)) == 0) {
        errno = ENOENT;
        return -1;
    }
    // Without this, a replacing rename of a file onto itself would assign the bytes to themselves
    // and then erase the only entry.
    if (source == target) return 0;
    files[target] = it->second;
    if (!keepSource) files.erase(source);
    // Descriptors open on the source go on with the same file under its new name, at their old
    // positions. A link leaves them on the source.
    for (auto& [fd, open] : openFiles) {
        if (!keepSource && open.path == source) open.path = target;
    }
    return 0;
}

}  // namespace

int rename(const char* from, const char* to) {
    if (fails(Call::Rename)) return -1;
    if (memoryMode) return memoryMove(from, to, true, false);
    return ::rename(from, to);
}

// Shares the Rename counter with rename and link, so trying this and then link uses up two call
// numbers. The raw system call works without a C library wrapper and still reports failure as -1
// with errno.
int renameNoReplace(const char* from, const char* to) {
    if (fails(Call::Rename)) return -1;
    if (memoryMode) return memoryMove(from, to, false, false);
    return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE));
}

int link(const char* from, const char* to) {
    if (fails(Call::Rename)) return -1;
    if (memoryMode) return memoryMove(from, to, false, true);
    return ::link(from, to);
}

int unlink(const char* path) {
    if (fails(Call::Remove)) return -1;
    if (!memoryMode) return ::unlink(path);
    const std::string at = resolve(AT_FDCWD, path);
    if (files.erase(at) == 1) return 0;
    errno = dirs.count(at) != 0 ? EISDIR : ENOENT;
    return -1;
}

char* getcwd(char* buffer, size_t size) {
    if (fails(Call::Directory)) return nullptr;
    if (!memoryMode) return ::getcwd(buffer, size);
    // The terminator needs room too: "/" takes a buffer of 2.
    if (cwd.size() + 1 > size) {
        errno = ERANGE;
        return nullptr;
    }
    std::memcpy(buffer, cwd.c_str(), cwd.size() + 1);
    return buffer;
}

int chdir(const char* path) {
    if (fails(Call::Directory)) return -1;
    if (!memoryMode) return ::chdir(path);
    const std::string at = resolve(AT_FDCWD, path);
    if (dirs.count(at) == 0) {
        errno = files.count(at) != 0 ? ENOTDIR : ENOENT;
        return -1;
    }
    // Stored in cleaned form, as resolve uses it as a base. The real current directory of the
    // process is not changed.
    cwd = at;
    return 0;
}

}  // namespace pc::dos::sys
