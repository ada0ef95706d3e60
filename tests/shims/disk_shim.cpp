// LD_PRELOAD shim for the real-terminal tests: a disk that fails or is slow
// for one file, below the programs and their DOS services, as a user would
// meet it.
//   DISK_SHIM_FILE=name      the file's name (its last path component)
//   DISK_SHIM_FAIL=1         read() on it fails with EIO
//   DISK_SHIM_DELAY_MS=n     read() on it first sleeps n milliseconds
//   DISK_SHIM_SKIP=n         the first n opens of it are left alone
//   DISK_SHIM_TIMES=n        only the first n reads after those are touched
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr int maxFd = 4096;
bool marked[maxFd];

bool isTarget(const char* path) {
    const char* wanted = std::getenv("DISK_SHIM_FILE");
    if (wanted == nullptr || *wanted == '\0' || path == nullptr) return false;
    const char* slash = std::strrchr(path, '/');
    return std::strcmp(slash == nullptr ? path : slash + 1, wanted) == 0;
}

long numberFrom(const char* name, long otherwise) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::strtol(value, nullptr, 10) : otherwise;
}

int remember(int fd, const char* path) {
    static long opens = 0;
    if (fd >= 0 && fd < maxFd) marked[fd] = isTarget(path) && ++opens > numberFrom("DISK_SHIM_SKIP", 0);
    return fd;
}

template <typename F>
F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

mode_t modeOf(int flags, va_list args) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    static auto real = next<int (*)(const char*, int, ...)>("open");
    return remember(real(path, flags, mode), path);
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    static auto real = next<int (*)(const char*, int, ...)>("open64");
    return remember(real(path, flags, mode), path);
}

int openat(int dirFd, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    static auto real = next<int (*)(int, const char*, int, ...)>("openat");
    return remember(real(dirFd, path, flags, mode), path);
}

ssize_t read(int fd, void* buffer, size_t count) {
    static auto real = next<ssize_t (*)(int, void*, size_t)>("read");
    static long reads = 0;
    if (fd >= 0 && fd < maxFd && marked[fd] && ++reads <= numberFrom("DISK_SHIM_TIMES", LONG_MAX)) {
        if (const char* fail = std::getenv("DISK_SHIM_FAIL"); fail != nullptr && std::strcmp(fail, "1") == 0) {
            errno = EIO;
            return -1;
        }
        if (const char* delay = std::getenv("DISK_SHIM_DELAY_MS"); delay != nullptr) {
            const long ms = std::strtol(delay, nullptr, 10);
            timespec pause{ms / 1000, (ms % 1000) * 1000000};
            while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
            }
        }
    }
    return real(fd, buffer, count);
}

int close(int fd) {
    static auto real = next<int (*)(int)>("close");
    if (fd >= 0 && fd < maxFd) marked[fd] = false;
    return real(fd);
}

}  // extern "C"
