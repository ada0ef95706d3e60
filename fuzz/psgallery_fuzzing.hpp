// What both psgallery fuzzers share: a temporary folder of their own per
// process, psgallery run headless in it, and a check that stops the fuzzer.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "pc/dos.hpp"
#include "pc/headless/headless.hpp"
#include "pc/keys.hpp"
#include "psgallery/browser.hpp"
#include "support.hpp"

// UBSan reports count as findings, not as notes in the log.
extern "C" const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }

namespace psgallery::fuzzing {

namespace hl = pc::headless;
namespace key = pc::key;
using testing::Bytes;

inline std::string folder;  // ends in "/"
inline std::string home;    // libFuzzer's own paths may be relative to it

inline void check(bool ok, const std::string& what) {
    if (ok) return;
    std::fprintf(stderr, "psgallery fuzzer: %s\n", what.c_str());
    std::abort();
}

inline void makeFolder(const std::string& tag) {
    folder = testing::makeTempDir(tag);
    check(!folder.empty(), "cannot make a temporary folder");
    home = pc::dos::currentDirectory();
    std::atexit([] { testing::removeTree(folder); });
}

// A file's bytes in one read: the tests' stream reader costs a fuzzer a
// fifth of its time.
inline Bytes fileBytes(const std::string& path) {
    Bytes bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        bytes.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        bytes.resize(done);
    }
    ::close(fd);
    return bytes;
}

// psgallery started in the folder with the script set up; it must end.
inline void runInFolder() {
    check(pc::dos::changeDirectory(folder), "cannot enter the temporary folder");
    const pc::headless::RunResult r = pc::headless::run([] { runProgram(); });
    pc::dos::changeDirectory(home);
    check(r.exited, "psgallery did not end: " + r.failure);
    check(pc::dos::openHandleCount() == 0, "a handle was left open");
}

}  // namespace psgallery::fuzzing
