// Any bytes as a character set, both as an Old PSfnt (.PFN) and a New PSfnt
// (.PNF). The folder holds only that file, so psgallery opens it at
// start-up; the font display's pages are answered with keys (one Up starts
// over), the last prompt returns to the browser and Esc ends psgallery.
// Afterwards no handle may be open and the file must be as it was.
#include <unistd.h>

#include <cstdint>
#include <string>

#include "pc/dos.hpp"
#include "pc/headless/headless.hpp"
#include "pc/keys.hpp"
#include "psgallery/browser.hpp"
#include "psgallery/formats/library_file.hpp"
#include "psgallery_fuzzing.hpp"
#include "support.hpp"

namespace {
using namespace psgallery::fuzzing;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    psgallery::fuzzing::makeFolder("font-fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace psgallery;
    const Bytes bytes(data, data + size);
    for (const PsFileType type : {PsFileType::OldPsFont, PsFileType::NewPsFont}) {
        const std::string name = "F" + std::string(kindOf(type).listedExtension);
        testing::writeBytes(folder + name, bytes);
        hl::install();
        // Every character may need a page of its own, twice over after Up.
        hl::keys({key::Space, key::Up});
        for (int page = 0; page < 200; ++page) hl::key(key::Space);
        hl::keys({key::Esc, key::Esc});
        fuzzing::runInFolder();
        check(testing::readBytes(folder + name) == bytes, "the character set changed");
        unlink((folder + name).c_str());
        pc::dos::takeError();
    }
    return 0;
}
