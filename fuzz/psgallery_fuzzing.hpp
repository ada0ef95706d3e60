// What both psgallery fuzzers share: a temporary folder of their own per
// process, psgallery run headless in it, and a check that stops the fuzzer.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "pc/dos.hpp"
#include "pc/headless/headless.hpp"
#include "pc/keys.hpp"
#include "pc/testing/temp_folder.hpp"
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

inline pc::testing::TempFolder* temporary = nullptr;

inline void makeFolder(const std::string& tag) {
    temporary = new pc::testing::TempFolder(tag);
    check(temporary->made(), "cannot make a temporary folder");
    folder = temporary->dir();
    home = pc::dos::currentDirectory();
    std::atexit([] { temporary->remove(); });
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
