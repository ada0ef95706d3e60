// A picture library from any bytes, as one of the four library kinds:
//   byte 0     flags: 1 no companion file, 2 the companion is a folder,
//              4 the listed file's extension in small letters (so the
//              companion is looked for in another case); bits 4-7 the kind,
//              modulo the number of picture kinds (old PS, new PS, hires PS,
//              PMaster), so one input is one session
//   bytes 1-2  length of the name file (little-endian, cut to what follows)
//   then the name file's bytes, then the data file's bytes.
// The files live in the DOS services' in-memory table (read-only files are
// the unit tests' business, on disk). The folder holds only that library,
// so psgallery opens it at start-up; it is paged through with the display's
// keys, left with Esc, and psgallery ended with Esc in the browser.
// Afterwards no handle may be open, the files must hold what they held, and
// a missing companion must still be missing.
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/keys.hpp"
#include "psgallery/formats/library_file.hpp"
#include "psgallery_fuzzing.hpp"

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
    const std::string listed = "F" + (small ? inSmallLetters(kind.listedExtension) : std::string(kind.listedExtension));
    const std::string_view other = companionExtension(kind);
    // A missing companion would be looked for in the listed file's case.
    const std::string companion = "F" + (lone && small ? inSmallLetters(other) : std::string(other));
    const bool listedIsNames = sameLetters(other, kind.dataExtension);
    const Bytes& listedBytes = listedIsNames ? names : pictures;
    const Bytes& companionBytes = listedIsNames ? pictures : names;

    emptyFolder();
    addFile(listed, listedBytes);
    const bool companionFolder = lone && (flags & 2);
    if (companionFolder) faults::addMemoryDirectory(folder + companion);
    else if (!lone) addFile(companion, companionBytes);

    hl::install();
    for (int page = 0; page < 4; ++page) hl::key(key::PgDn);
    hl::keys({key::End, key::PgUp, key::Left, key::Up, key::Right, key::Down, key::Home, key::Esc, key::Esc});
    runInFolder();

    check(fileBytes(listed) == listedBytes, "the listed file changed");
    if (!companionFolder) {
        const std::optional<Bytes> after = fileBytes(companion);
        check(after.has_value() != lone, lone ? "a missing companion file was made" : "the companion file is gone");
        if (!lone) check(*after == companionBytes, "the companion file changed");
    }
}

// The picture-library kinds in their order, the nth of them (mod their number).
psgallery::PsFileType libraryKind(int n) {
    int kinds = 0;
    for (const psgallery::PsFileKind& kind : psgallery::psFileKinds) kinds += psgallery::isPictureLibrary(kind.type);
    n %= kinds;
    for (const psgallery::PsFileKind& kind : psgallery::psFileKinds)
        if (psgallery::isPictureLibrary(kind.type) && n-- == 0) return kind.type;
    return psgallery::psFileKinds[0].type;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const ::fuzzing::EmptiedAfter emptied;
    const uint8_t flags = data[0];
    const size_t nameLength = std::min<size_t>(data[1] | (data[2] << 8), size - 3);
    const Bytes names(data + 3, data + 3 + nameLength);
    const Bytes pictures(data + 3 + nameLength, data + size);
    viewAs(libraryKind(flags >> 4), flags, names, pictures);
    return 0;
}
