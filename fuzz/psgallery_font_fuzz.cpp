// Any bytes as a character set, both as an Old PSfnt (.PFN) and a New PSfnt
// (.PNF). The folder holds only that file, so psgallery opens it at
// start-up; the font display's pages are answered with keys (one Up starts
// over), the last prompt returns to the browser and Esc ends psgallery.
// Afterwards no handle may be open and the file must be as it was.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pc/dos.hpp"
#include "pc/headless/headless.hpp"
#include "pc/keys.hpp"
#include "psgallery/browser.hpp"
#include "psgallery/formats/library_file.hpp"
#include "support.hpp"

// UBSan reports count as findings, not as notes in the log.
extern "C" const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }

namespace {

namespace hl = pc::headless;
namespace key = pc::key;
using psgallery::testing::Bytes;

std::string folder;
std::string home;  // libFuzzer's own paths may be relative to it

void check(bool ok, const std::string& what) {
    if (ok) return;
    std::fprintf(stderr, "psgallery_font_fuzz: %s\n", what.c_str());
    std::abort();
}

void removeFolder() { psgallery::testing::removeTree(folder); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    folder = psgallery::testing::makeTempDir("font-fuzz");
    check(!folder.empty(), "cannot make a temporary folder");
    home = pc::dos::currentDirectory();
    std::atexit(removeFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace psgallery;
    const Bytes bytes(data, data + size);
    for (const uint8_t type : {OldPsFont, NewPsFont}) {
        const std::string name = "F" + std::string(listedExtensions[type]);
        testing::writeBytes(folder + name, bytes);
        hl::install();
        // Every character may need a page of its own, twice over after Up.
        hl::keys({key::Space, key::Up});
        for (int page = 0; page < 200; ++page) hl::key(key::Space);
        hl::keys({key::Esc, key::Esc});
        check(pc::dos::changeDirectory(folder), "cannot enter the temporary folder");
        const hl::RunResult r = hl::run([] { runProgram(); });
        pc::dos::changeDirectory(home);
        check(r.exited, "psgallery did not end: " + r.failure);
        check(pc::dos::openHandleCount() == 0, "a handle was left open");
        check(testing::readBytes(folder + name) == bytes, "the character set changed");
        unlink((folder + name).c_str());
        pc::dos::takeError();
    }
    return 0;
}
