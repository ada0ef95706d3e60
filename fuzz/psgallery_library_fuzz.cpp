// A picture library from any bytes, under each of the four library kinds:
//   byte 0     flags: 1 no companion file, 2 the companion is a folder,
//              4 the listed file's extension in small letters (so the
//              companion is found, or made, in another case), 8 both files
//              read-only
//   bytes 1-2  length of the name file (little-endian, cut to what follows)
//   then the name file's bytes, then the data file's bytes.
// The folder holds only that library, so psgallery opens it at start-up; it
// is paged through with the display's keys, left with Esc, and psgallery
// ended with Esc in the browser. Afterwards no handle may be open, the files
// must hold what they held, and a missing companion must still be missing.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "pc/dos.hpp"
#include "pc/headless/headless.hpp"
#include "pc/keys.hpp"
#include "psgallery/browser.hpp"
#include "psgallery/formats/library_file.hpp"
#include "psgallery_fuzzing.hpp"
#include "support.hpp"

namespace {

using namespace psgallery::fuzzing;

std::string inSmallLetters(std::string_view extension) {
    std::string name(extension);
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return name;
}

void viewAs(psgallery::PsFileType type, uint8_t flags, const Bytes& names, const Bytes& pictures) {
    using namespace psgallery;
    const bool lone = flags & 1;
    const bool small = flags & 4;
    const PsFileKind& kind = kindOf(type);
    const std::string listed =
        "F" + (small ? inSmallLetters(kind.listedExtension) : std::string(kind.listedExtension));
    const bool listedIsNames = type == PsFileType::OldPs;
    const std::string_view companionExtension = listedIsNames ? kind.dataExtension : kind.nameExtension;
    // A missing companion would be looked for in the listed file's case.
    const std::string companion =
        "F" + (lone && small ? inSmallLetters(companionExtension) : std::string(companionExtension));
    const Bytes& listedBytes = listedIsNames ? names : pictures;
    const Bytes& companionBytes = listedIsNames ? pictures : names;

    testing::writeBytes(folder + listed, listedBytes);
    const bool companionFolder = lone && (flags & 2);
    if (companionFolder) mkdir((folder + companion).c_str(), 0755);
    else if (!lone) testing::writeBytes(folder + companion, companionBytes);
    if (flags & 8) {
        chmod((folder + listed).c_str(), 0444);
        if (!lone) chmod((folder + companion).c_str(), 0444);
    }

    hl::install();
    for (int page = 0; page < 4; ++page) hl::key(key::PgDn);
    hl::keys({key::End, key::PgUp, key::Left, key::Up, key::Right, key::Down, key::Home, key::Esc, key::Esc});
    fuzzing::runInFolder();

    check(testing::readBytes(folder + listed) == listedBytes, "the listed file changed");
    if (!companionFolder) {
        struct stat st {};
        const bool exists = stat((folder + companion).c_str(), &st) == 0;
        check(exists != lone, lone ? "a missing companion file was made" : "the companion file is gone");
        if (!lone) check(testing::readBytes(folder + companion) == companionBytes, "the companion file changed");
    }
    std::filesystem::remove_all(folder + listed);
    std::filesystem::remove_all(folder + companion);
    pc::dos::takeError();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    psgallery::fuzzing::makeFolder("library-fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const uint8_t flags = data[0];
    const size_t nameLength = std::min<size_t>(data[1] | (data[2] << 8), size - 3);
    const Bytes names(data + 3, data + 3 + nameLength);
    const Bytes pictures(data + 3 + nameLength, data + size);
    for (const psgallery::PsFileKind& kind : psgallery::psFileKinds)
        if (psgallery::isPictureLibrary(kind.type)) viewAs(kind.type, flags, names, pictures);
    return 0;
}
