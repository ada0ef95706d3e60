// Any bytes as a character set: an Old PSfnt (.PFN) when the first byte is
// even, a New PSfnt (.PNF) when it is odd, so one input is one session. The
// folder holds only that file, so psgallery opens it at start-up; the font
// display's pages are answered with keys (one Up starts over), the last
// prompt returns to the browser and Esc ends psgallery. Afterwards no handle
// may be open and the file must be as it was.
#include <cstdint>
#include <string>

#include "pc/keys.hpp"
#include "psgallery/formats/library_file.hpp"
#include "psgallery_fuzzing.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace psgallery;
    using namespace psgallery::fuzzing;
    const Bytes bytes(data, data + size);
    const ::fuzzing::EmptiedAfter emptied;
    const PsFileType type = size > 0 && (data[0] & 1) != 0 ? PsFileType::NewPsFont : PsFileType::OldPsFont;
    const std::string name = "F" + std::string(kindOf(type).listedExtension);
    emptyFolder();
    addFile(name, bytes);
    hl::install();
    // Every character may need a page of its own, twice over after Up.
    hl::keys({key::Space, key::Up});
    for (int page = 0; page < 200; ++page) hl::key(key::Space);
    hl::keys({key::Esc, key::Esc});
    runInFolder();
    check(fileBytes(name) == bytes, "the character set changed");
    return 0;
}
