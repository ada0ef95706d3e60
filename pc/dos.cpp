// DOS services over POSIX calls.
#include "pc/dos.hpp"
#include "pc/dos_sys.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <map>
#include <mntent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pc::dos {

namespace {

int16_t pending = 0;
std::map<Handle, int> handles;  // DOS handle -> file descriptor
Handle nextHandle = 5;          // 0..4 are the standard devices on DOS

// The code fail() made last and the errno it came from.
int16_t errnoCode = 0;
int errnoOfCode = 0;

int16_t fail(int errnoValue, const std::string& path) {
    pending = codeForErrno(errnoValue, path);
    errnoCode = pending;
    errnoOfCode = errnoValue;
    return pending;
}

void ok() {
    pending = 0;
    errnoCode = 0;
}

// A code of the services' own, from no errno.
void refuse(int16_t code) {
    pending = code;
    errnoCode = 0;
}

// A call interrupted by a signal is made again; EINTR never reaches a caller.
bool failed(long result) { return result < 0; }
bool failed(const void* result) { return result == nullptr; }
template <typename Call>
auto again(Call call) {
    for (;;) {
        errno = 0;
        const auto result = call();
        if (!failed(result) || errno != EINTR) return result;
    }
}

int descriptorOf(Handle h) {
    const auto it = handles.find(h);
    if (it == handles.end()) {
        pending = errInvalidHandle;
        return -1;
    }
    return it->second;
}

uint32_t packedTime(time_t t) {
    struct tm local {};
    if (localtime_r(&t, &local) == nullptr) return 0;
    const int year = std::clamp(local.tm_year + 1900 - 1980, 0, 127);
    const uint32_t date = static_cast<uint32_t>((year << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    const uint32_t clock = static_cast<uint32_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    return (date << 16) | clock;
}

// Where an entry is: a name relative to an open directory, or a path
// (dirFd AT_FDCWD). owner is set when the file system is known to be mounted
// for writing: the user whose write bit then settles the read-only bit of
// their own files (every file's for root).
struct EntryAt {
    int dirFd;
    const char* name;
    bool knownOwner = false;
    uid_t owner = 0;
};

// The user, when the owner's write bit settles what they may write.
EntryAt entriesOf(int dirFd) {
    EntryAt at{dirFd, nullptr};
    const uid_t user = getuid();
    at.knownOwner = user == geteuid() && !sys::readOnlyFileSystem(dirFd);
    at.owner = user;
    return at;
}

bool hiddenName(std::string_view name) { return !name.empty() && name[0] == '.' && name != "." && name != ".."; }

// A regular file the user cannot write: no owner's write bit, or a real
// check where the owner's bit does not settle it (someone else's file, a
// read-only mount).
bool readOnly(const struct stat& st, const EntryAt& at) {
    if ((st.st_mode & S_IWUSR) == 0) return true;
    if (at.knownOwner && (at.owner == 0 || st.st_uid == at.owner)) return false;
    return again([&] { return sys::faccessat(at.dirFd, at.name, W_OK, 0); }) != 0;
}

// The attribute byte of an entry; false (code pending) when nothing is
// there. type is the directory record's d_type (DT_UNKNOWN for a path): a
// directory or a special file is known by it alone, and info is left zero
// for it unless wantInfo; a regular file needs one stat for its read-only
// bit, a link one to see what it points to (and one more when it is broken).
bool attributesAt(const EntryAt& at, unsigned char type, bool hidden, bool wantInfo, uint8_t& attr, struct stat& info) {
    info = {};
    attr = hidden ? attrHidden : 0;
    if (!wantInfo && type == DT_DIR) {
        attr |= attrDirectory;
        return true;
    }
    if (!wantInfo && type != DT_REG && type != DT_LNK && type != DT_UNKNOWN) {
        attr |= attrSystem;
        return true;
    }
    const int follow = type == DT_REG || type == DT_DIR ? AT_SYMLINK_NOFOLLOW : 0;
    const std::string path = at.dirFd == AT_FDCWD ? at.name : "";
    if (again([&] { return sys::fstatat(at.dirFd, at.name, &info, follow); }) != 0) {
        const int e = errno;
        if (follow != 0) {
            // Gone since the listing; else the record's type stands, though
            // the disk would not say more.
            if (e == ENOENT) {
                fail(e, path);
                return false;
            }
            info = {};
            attr |= type == DT_DIR ? attrDirectory : attrArchive;
            return true;
        }
        // A link that leads nowhere it can reach is a broken link.
        if (again([&] { return sys::fstatat(at.dirFd, at.name, &info, AT_SYMLINK_NOFOLLOW); }) != 0) {
            fail(errno, path);
            return false;
        }
        if (!S_ISLNK(info.st_mode)) {
            fail(e, path);
            return false;
        }
        attr |= attrSystem;
        return true;
    }
    if (S_ISDIR(info.st_mode)) {
        attr |= attrDirectory;
    } else if (S_ISREG(info.st_mode)) {
        attr |= attrArchive;
        if (readOnly(info, at)) attr |= attrReadOnly;
    } else {
        attr |= attrSystem;
    }
    return true;
}

// The attribute byte of a path.
bool attributesFor(const std::string& path, uint8_t& attr, struct stat* info) {
    const std::string name = nameOf(path.size() > 1 && path.back() == '/' ? path.substr(0, path.size() - 1) : path);
    struct stat st {};
    if (!attributesAt(EntryAt{AT_FDCWD, path.c_str()}, DT_UNKNOWN, hiddenName(name), true, attr, st)) return false;
    if (info != nullptr) *info = st;
    return true;
}

bool matchesMask(uint8_t attr, uint8_t mask) {
    const uint8_t special = attr & (attrHidden | attrSystem | attrDirectory | attrVolume);
    return (special & ~mask) == 0;
}

bool matchesPattern(const std::string& pattern, const std::string& name) {
    if (pattern == "*.*" || pattern == "*" || pattern.empty()) return true;
    if (pattern.find_first_of("*?") == std::string::npos) return pattern == name;
    // DOS lets "*" match the dot too, and "NAME.*" match a name without one.
    if (fnmatch(pattern.c_str(), name.c_str(), FNM_PERIOD) == 0) return true;
    if (pattern.size() > 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
        fnmatch(pattern.substr(0, pattern.size() - 2).c_str(), name.c_str(), FNM_PERIOD) == 0)
        return true;
    return false;
}

}  // namespace

int16_t takeError() {
    const int16_t code = pending;
    pending = 0;
    errnoCode = 0;
    return code;
}

int16_t peekError() { return pending; }
int pendingErrno() { return pending != 0 && pending == errnoCode ? errnoOfCode : 0; }
void setError(int16_t code) { refuse(code); }

int16_t codeForErrno(int errnoValue, const std::string& path) {
    switch (errnoValue) {
    case 0: return 0;
    case ENOENT: {
        const std::string dir = directoryOf(path);
        if (!dir.empty()) {
            struct stat st {};
            if (again([&] { return sys::stat(dir.c_str(), &st); }) != 0 || !S_ISDIR(st.st_mode)) return errPathNotFound;
        }
        return errFileNotFound;
    }
    case ENOTDIR: return errPathNotFound;
    case ENAMETOOLONG: return errPathNotFound;
    case ELOOP: return errPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR: return errAccessDenied;
    case EMFILE:
    case ENFILE: return errTooManyOpen;
    case EBADF: return errInvalidHandle;
    case ENOMEM: return errNoMemory;
    case EINVAL: return errInvalidAccess;
    case EROFS: return errWriteProtected;
    case EIO: return errReadFault;
    case ENOSPC: return errWriteFault;
#ifdef EDQUOT
    case EDQUOT: return errWriteFault;
#endif
    case ENOMEDIUM:
    case ENXIO:
    case ENODEV: return errNotReady;
    case EFBIG: return errFileSizeOverflow;
    default: return static_cast<int16_t>(unlistedErrno + std::clamp(errnoValue, 1, 32767 - unlistedErrno));
    }
}

int errnoOf(int16_t code) {
    switch (code) {
    case errFileNotFound:
    case errPathNotFound: return ENOENT;
    case errTooManyOpen: return EMFILE;
    case errAccessDenied: return EACCES;
    case errInvalidHandle: return EBADF;
    case errNoMemory: return ENOMEM;
    case errInvalidAccess: return EINVAL;
    case errReadFault: return EIO;
    case errWriteFault: return ENOSPC;
    case errWriteProtected: return EROFS;
    case errNotReady: return ENXIO;
    case errFileSizeOverflow: return EFBIG;
    default: return errnoOfUnlisted(code);
    }
}

// --------------------------------------------------------------- directories
std::string currentDirectory() {
    std::string buffer(PATH_MAX, '\0');
    if (again([&] { return sys::getcwd(buffer.data(), buffer.size()); }) == nullptr) {
        fail(errno, ".");
        return "/";
    }
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    if (buffer.empty() || buffer.back() != '/') buffer += '/';
    ok();
    return buffer;
}

bool changeDirectory(const std::string& path) {
    if (path.empty()) {
        pending = errPathNotFound;
        return false;
    }
    if (again([&] { return sys::chdir(path.c_str()); }) != 0) {
        const int e = errno;
        // A missing directory is a missing path, not a missing file.
        pending = e == ENOENT ? errPathNotFound : codeForErrno(e, path);
        return false;
    }
    ok();
    return true;
}

std::string homeDirectory() {
    std::string home;
    if (const char* env = std::getenv("HOME"); env != nullptr && env[0] == '/') {
        home = env;
    } else if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
        home = pw->pw_dir;
    } else {
        home = "/";
    }
    if (home.back() != '/') home += '/';
    return home;
}

std::string normalisePath(const std::string& path, const std::string& base) {
    std::string full;
    if (path == "~" || path.rfind("~/", 0) == 0) {
        full = homeDirectory() + (path.size() > 2 ? path.substr(2) : "");
    } else if (!path.empty() && path[0] == '/') {
        full = path;
    } else {
        full = base;
        if (full.empty() || full.back() != '/') full += '/';
        full += path;
    }
    // A path ending in "." or ".." names a directory as surely as one ending in "/".
    const std::string_view last = std::string_view(path).substr(path.rfind('/') + 1);
    const bool trailing =
        !full.empty() && (full.back() == '/' || last == "." || last == ".." || path == "~" || path.empty());
    std::vector<std::string> parts;
    size_t i = 0;
    while (i <= full.size()) {
        const size_t slash = full.find('/', i);
        const size_t end = slash == std::string::npos ? full.size() : slash;
        const std::string part = full.substr(i, end - i);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        if (slash == std::string::npos) break;
        i = slash + 1;
    }
    std::string out = "/";
    for (size_t k = 0; k < parts.size(); ++k) {
        out += parts[k];
        if (k + 1 < parts.size()) out += '/';
    }
    if (trailing && out.back() != '/') out += '/';
    return out;
}

std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    return path.substr(0, slash + 1);
}

std::string nameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string mountPointOf(const std::string& path) {
    struct stat target {};
    if (again([&] { return sys::stat(path.c_str(), &target); }) != 0) return "/";
    std::string best = "/";
    FILE* table = setmntent("/proc/self/mounts", "r");
    if (table == nullptr) return best;
    size_t bestLength = 0;
    std::string wanted = normalisePath(path, currentDirectory());
    if (wanted.back() != '/') wanted += '/';
    while (const mntent* entry = getmntent(table)) {
        std::string dir = entry->mnt_dir;
        if (dir.back() != '/') dir += '/';
        if (wanted.rfind(dir, 0) != 0 || dir.size() < bestLength) continue;
        struct stat st {};
        if (again([&] { return sys::stat(entry->mnt_dir, &st); }) == 0 && st.st_dev == target.st_dev) {
            best = dir;
            bestLength = dir.size();
        }
    }
    endmntent(table);
    return best;
}

bool attributesOf(const std::string& path, uint8_t& attr) {
    if (!attributesFor(path, attr, nullptr)) return false;
    ok();
    return true;
}

int16_t findFirst(const std::string& pattern, uint8_t attrMask, Search& search) {
    search = Search{};
    const std::string dir = directoryOf(pattern);
    const std::string namePattern = nameOf(pattern);
    const std::string openPath = dir.empty() ? "." : dir;
    DIR* d = again([&] { return sys::opendir(openPath.c_str()); });
    if (d == nullptr) {
        const int e = errno;
        pending = e == ENOENT ? errPathNotFound : codeForErrno(e, openPath);
        return pending;
    }
    EntryAt at = entriesOf(sys::dirfd(d));
    for (;;) {
        const dirent* ent = again([&] { return sys::readdir(d); });
        if (ent == nullptr) break;
        const std::string_view name = ent->d_name;
        if (name == "." || name == ".." || !matchesPattern(namePattern, ent->d_name)) continue;
        // What the directory record tells already can rule an entry out
        // before any stat.
        const bool hidden = hiddenName(name);
        const unsigned char type = ent->d_type;
        if (hidden && (attrMask & attrHidden) == 0) continue;
        if (type == DT_DIR && (attrMask & attrDirectory) == 0) continue;
        uint8_t attr = 0;
        struct stat st {};
        at.name = ent->d_name;
        if (!attributesAt(at, type, hidden, false, attr, st)) continue;
        if (!matchesMask(attr, attrMask)) continue;
        DirEntry entry;
        entry.name = name;
        entry.attr = attr;
        if ((attr & attrDirectory) == 0) {
            entry.time = st.st_mtime != 0 ? packedTime(st.st_mtime) : 0;
            entry.size = static_cast<int32_t>(std::min<off_t>(st.st_size, INT32_MAX));
        }
        search.entries.push_back(std::move(entry));
    }
    const int readError = errno;
    sys::closedir(d);
    // A listing cut short by the disk is an error, not a shorter directory.
    if (readError != 0) {
        search = Search{};
        pending = codeForErrno(readError, openPath);
        return pending;
    }
    std::sort(search.entries.begin(), search.entries.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return findNext(search);
}

int16_t findNext(Search& search) {
    if (search.next >= search.entries.size()) {
        search.found = DirEntry{};
        pending = errNoMoreFiles;
        return pending;
    }
    search.found = search.entries[search.next++];
    ok();
    return 0;
}

bool findExact(const std::string& path, DirEntry* entry) {
    uint8_t attr = 0;
    struct stat st {};
    if (!attributesFor(path, attr, &st)) return false;
    if ((attr & (attrHidden | attrSystem | attrDirectory)) != 0) {
        pending = errFileNotFound;
        return false;
    }
    if (entry != nullptr) {
        entry->name = nameOf(path);
        entry->attr = attr;
        entry->time = packedTime(st.st_mtime);
        entry->size = static_cast<int32_t>(std::min<off_t>(st.st_size, INT32_MAX));
    }
    ok();
    return true;
}

// --------------------------------------------------------------------- files
namespace {

Handle adopt(int fd) {
    const Handle h = nextHandle++;
    if (nextHandle < 5) nextHandle = 5;
    handles[h] = fd;
    ok();
    return h;
}

}  // namespace

Handle open(const std::string& path, OpenMode mode, bool* openedReadOnly) {
    if (openedReadOnly != nullptr) *openedReadOnly = mode == OpenMode::Read;
    // Opening a FIFO can block and opening a device can act on it: look first.
    struct stat before {};
    if (again([&] { return sys::stat(path.c_str(), &before); }) != 0) {
        fail(errno, path);
        return noHandle;
    }
    if (!S_ISREG(before.st_mode)) {
        refuse(errAccessDenied);
        return noHandle;
    }
    const int flags = mode == OpenMode::Read ? O_RDONLY : mode == OpenMode::Write ? O_WRONLY : O_RDWR;
    int fd = again([&] { return sys::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0); });
    if (fd < 0 && mode == OpenMode::ReadWrite && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        fd = again([&] { return sys::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0); });
        if (fd >= 0 && openedReadOnly != nullptr) *openedReadOnly = true;
    }
    if (fd < 0) {
        fail(errno, path);
        return noHandle;
    }
    // Replaced since the look, by something that is not a regular file.
    struct stat st {};
    const int statResult = again([&] { return sys::fstat(fd, &st); });
    if (statResult != 0 || !S_ISREG(st.st_mode)) {
        const int e = errno;
        sys::close(fd);
        if (statResult != 0) {
            fail(e, path);
        } else {
            refuse(errAccessDenied);
        }
        return noHandle;
    }
    // Back to blocking reads for a regular file.
    sys::makeBlocking(fd);
    return adopt(fd);
}

Handle create(const std::string& path) {
    const int fd =
        again([&] { return sys::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666); });
    if (fd < 0) {
        fail(errno, path);
        return noHandle;
    }
    return adopt(fd);
}

Handle createNew(const std::string& path) {
    const int fd =
        again([&] { return sys::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666); });
    if (fd < 0) {
        fail(errno == EEXIST ? EACCES : errno, path);
        return noHandle;
    }
    return adopt(fd);
}

int32_t read(Handle h, void* buffer, int32_t count) {
    const int fd = descriptorOf(h);
    if (fd < 0) return 0;
    if (count <= 0) {
        ok();
        return 0;
    }
    // As DOS reads: fewer bytes than asked only at the end of the file, so a
    // read the system cut short (a signal, a network file system) is made
    // whole.
    auto* bytes = static_cast<uint8_t*>(buffer);
    int32_t done = 0;
    while (done < count) {
        const ssize_t got = again([&] { return sys::read(fd, bytes + done, static_cast<size_t>(count - done)); });
        if (got < 0) {
            fail(errno, "");
            return 0;
        }
        if (got == 0) break;
        done += static_cast<int32_t>(got);
    }
    ok();
    return done;
}

int32_t write(Handle h, const void* buffer, int32_t count) {
    const int fd = descriptorOf(h);
    if (fd < 0) return 0;
    int32_t done = 0;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    while (done < count) {
        const ssize_t put = again([&] { return sys::write(fd, bytes + done, static_cast<size_t>(count - done)); });
        if (put < 0) {
            fail(errno, "");
            return done;
        }
        done += static_cast<int32_t>(put);
    }
    ok();
    return done;
}

bool seek(Handle h, int32_t position) {
    const int fd = descriptorOf(h);
    if (fd < 0) return false;
    if (position < 0 || again([&] { return sys::lseek(fd, position, SEEK_SET); }) < 0) {
        fail(position < 0 ? EINVAL : errno, "");
        return false;
    }
    ok();
    return true;
}

int32_t position(Handle h) {
    const int fd = descriptorOf(h);
    if (fd < 0) return -1;
    const off_t at = again([&] { return sys::lseek(fd, 0, SEEK_CUR); });
    if (at < 0) {
        fail(errno, "");
        return -1;
    }
    ok();
    return static_cast<int32_t>(std::min<off_t>(at, INT32_MAX));
}

int32_t fileSize(Handle h) {
    const int fd = descriptorOf(h);
    if (fd < 0) return -1;
    struct stat st {};
    if (again([&] { return sys::fstat(fd, &st); }) != 0) {
        fail(errno, "");
        return -1;
    }
    ok();
    return static_cast<int32_t>(std::min<off_t>(st.st_size, INT32_MAX));
}

bool close(Handle h) {
    const int fd = descriptorOf(h);
    if (fd < 0) return false;
    handles.erase(h);
    // The descriptor is gone even when close fails; EINTR is no failure.
    if (sys::close(fd) != 0 && errno != EINTR) {
        fail(errno, "");
        return false;
    }
    ok();
    return true;
}

bool rename(const std::string& from, const std::string& to, bool replace) {
    int result = 0;
    if (replace) {
        result = again([&] { return sys::rename(from.c_str(), to.c_str()); });
    } else {
        result = again([&] { return sys::renameNoReplace(from.c_str(), to.c_str()); });
        // A file system without the flag: a hard link never replaces either.
        if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
            result = again([&] { return sys::link(from.c_str(), to.c_str()); });
            if (result == 0) again([&] { return sys::unlink(from.c_str()); });
        }
    }
    if (result != 0) {
        fail(errno == EEXIST ? EACCES : errno, to);
        return false;
    }
    ok();
    return true;
}

bool removeFile(const std::string& path) {
    if (again([&] { return sys::unlink(path.c_str()); }) != 0) {
        fail(errno, path);
        return false;
    }
    ok();
    return true;
}

bool makeDirectory(const std::string& path) {
    if (again([&] { return sys::mkdir(path.c_str(), 0777); }) != 0) {
        fail(errno == EEXIST ? EACCES : errno, path);
        return false;
    }
    ok();
    return true;
}

bool removeDirectory(const std::string& path) {
    if (again([&] { return sys::rmdir(path.c_str()); }) != 0) {
        fail(errno, path);
        return false;
    }
    ok();
    return true;
}

int32_t openHandleCount() { return static_cast<int32_t>(handles.size()); }

}  // namespace pc::dos
