// The plain system calls under the DOS services.
#include "pc/dos_sys.hpp"

#include <cstdio>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace pc::dos::sys {

// mode takes effect when flags ask for a file to be created. Like the other wrappers this one
// leaves errno as the system call set it and does not retry EINTR, so both are the caller's
// business.
int open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t read(int fd, void* buffer, size_t count) { return ::read(fd, buffer, count); }
ssize_t write(int fd, const void* buffer, size_t count) { return ::write(fd, buffer, count); }
off_t lseek(int fd, off_t offset, int whence) { return ::lseek(fd, offset, whence); }
int close(int fd) { return ::close(fd); }
int fstat(int fd, struct stat* info) { return ::fstat(fd, info); }

// Reads the flags first and writes them back without O_NONBLOCK, so that others such as O_APPEND
// stay set. If the flags cannot be read, nothing is written and the result is -1.
int makeBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags < 0 ? -1 : ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

int stat(const char* path, struct stat* info) { return ::stat(path, info); }
int lstat(const char* path, struct stat* info) { return ::lstat(path, info); }
int fstatat(int dirFd, const char* name, struct stat* info, int flags) { return ::fstatat(dirFd, name, info, flags); }
int faccessat(int dirFd, const char* name, int mode, int flags) { return ::faccessat(dirFd, name, mode, flags); }

// A failed fstatvfs gives false too, so false does not prove that the file system can be written.
bool readOnlyFileSystem(int dirFd) {
    struct statvfs info {};
    return ::fstatvfs(dirFd, &info) == 0 && (info.f_flag & ST_RDONLY) != 0;
}

DIR* opendir(const char* path) { return ::opendir(path); }
// The end and an error both give nullptr, so a caller that must tell them apart sets errno to 0
// before the call.
dirent* readdir(DIR* dir) { return ::readdir(dir); }
int closedir(DIR* dir) { return ::closedir(dir); }
int dirfd(DIR* dir) { return ::dirfd(dir); }

int mkdir(const char* path, mode_t mode) { return ::mkdir(path, mode); }
int rmdir(const char* path) { return ::rmdir(path); }
int rename(const char* from, const char* to) { return ::rename(from, to); }
int renameNoReplace(const char* from, const char* to) {
    // AT_FDCWD on both sides makes relative paths start at the current directory, as they do for
    // rename. Kernel and file system must both support the flag; otherwise the call fails and
    // nothing is renamed.
    return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE));
}
int link(const char* from, const char* to) { return ::link(from, to); }
int unlink(const char* path) { return ::unlink(path); }
char* getcwd(char* buffer, size_t size) { return ::getcwd(buffer, size); }
int chdir(const char* path) { return ::chdir(path); }

}  // namespace pc::dos::sys
