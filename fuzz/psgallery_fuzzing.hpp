// What both psgallery fuzzers share: a folder of the DOS services' in-memory
// file table (no disk), psgallery run headless in it, and a check that stops
// the fuzzer.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "file_table.hpp"
#include "pc/dos.hpp"
#include "pc/dos_faults.hpp"
#include "pc/headless/headless.hpp"
#include "pc/keys.hpp"
#include "psgallery/browser.hpp"
#include "support.hpp"

// UBSan reports count as findings, not as notes in the log.
extern "C" const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }

namespace psgallery::fuzzing {

namespace hl = pc::headless;
namespace key = pc::key;
namespace faults = pc::dos::faults;
using testing::Bytes;

inline const std::string folder = "/fuzz/";

inline void check(bool ok, const std::string& what) {
    if (ok) return;
    std::fprintf(stderr, "psgallery fuzzer: %s\n", what.c_str());
    std::abort();
}

inline std::string_view viewOf(const Bytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// An empty folder, and nothing else, in the file table.
inline void emptyFolder() {
    faults::clearMemoryFiles();
    faults::reset();
    faults::addMemoryDirectory(folder);
}

inline void addFile(const std::string& name, const Bytes& bytes) {
    faults::addMemoryFile(folder + name, viewOf(bytes));
}

// What a file of the folder holds; nullopt when there is none.
inline std::optional<Bytes> fileBytes(const std::string& name) {
    std::string bytes;
    if (!faults::memoryFile(folder + name, bytes)) return std::nullopt;
    return Bytes(bytes.begin(), bytes.end());
}

// psgallery started in the folder with the script set up; it must end.
inline void runInFolder() {
    check(pc::dos::changeDirectory(folder), "cannot enter the folder");
    const pc::headless::RunResult r = pc::headless::run([] { runProgram(); });
    check(r.exited, "psgallery did not end: " + r.failure);
    check(pc::dos::openHandleCount() == 0, "a handle was left open");
    pc::dos::takeError();
}

}  // namespace psgallery::fuzzing
