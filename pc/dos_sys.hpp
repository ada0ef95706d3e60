// The system calls the DOS services make, one function per call, so that a
// test build can put its own layer under them. The programs link
// dos_sys.cpp (the plain calls, nothing else); tests and fuzzers link the
// pc_dos_faults object library (dos_faults.cpp), which defines the same
// functions and so keeps dos_sys.cpp out of the link. Internal to pc/dos:
// nothing outside dos.cpp calls these.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace pc::dos::sys {

int open(const char* path, int flags, mode_t mode);
ssize_t read(int fd, void* buffer, size_t count);
ssize_t write(int fd, const void* buffer, size_t count);
off_t lseek(int fd, off_t offset, int whence);
int close(int fd);
int fstat(int fd, struct stat* info);
// Clears O_NONBLOCK on an open descriptor.
int makeBlocking(int fd);

int stat(const char* path, struct stat* info);
int lstat(const char* path, struct stat* info);
int fstatat(int dirFd, const char* name, struct stat* info, int flags);
int faccessat(int dirFd, const char* name, int mode, int flags);
// True when the file system holding the open directory is mounted read-only.
bool readOnlyFileSystem(int dirFd);

DIR* opendir(const char* path);
// nullptr at the end with errno unchanged, or on an error with errno set.
dirent* readdir(DIR* dir);
int closedir(DIR* dir);
int dirfd(DIR* dir);

int mkdir(const char* path, mode_t mode);
int rmdir(const char* path);
int rename(const char* from, const char* to);
// rename that never replaces an existing target (EEXIST).
int renameNoReplace(const char* from, const char* to);
int link(const char* from, const char* to);
int unlink(const char* path);
char* getcwd(char* buffer, size_t size);
int chdir(const char* path);

}  // namespace pc::dos::sys
