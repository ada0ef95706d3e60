// psgallery --export (its exportLibrary) over any bytes as a library or a
// character set, in the DOS services' in-memory file table:
//   byte 0     bits 0-2 the kind (mod 6: old PS, new PS, hires PS, PMaster,
//              Old PSfnt, New PSfnt), bit 3 no companion file, bit 4 a
//              failing disk, bits 5-7 the call that fails (mod 5: a write
//              with ENOSPC, the target's create, close or rename with EIO,
//              the folder's make with EACCES)
//   byte 1     which of those calls fails (after what reading the library
//              takes)
//   bytes 2-3  a library's name file length (little-endian, cut to what
//              follows), then the name file, then the data file; a
//              character set is all the bytes after byte 1.
// Checked, the round trip: every PNG written decodes (libpng) to the
// picture's bits as they stand in the data file, or to the character
// sheet; the BDF parses back to every character's bits as the font reader
// gives them. A sound disk writes exactly the files planned, with status 0
// unless something could not be exported. A failing disk gives status 1
// and a message, and leaves only whole files under final names, no
// temporary ones. The library is unchanged and no handle is left open.
#include <png.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "file_table.hpp"
#include "pc/dos.hpp"
#include "pc/dos_faults.hpp"
#include "psgallery/export/export_library.hpp"
#include "psgallery/formats/library_file.hpp"
#include "psgallery/formats/ps_font.hpp"

extern "C" const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }

namespace {

namespace faults = pc::dos::faults;
using namespace psgallery;
using Bytes = std::vector<uint8_t>;

const std::string inFolder = "/fuzz/";
const std::string outFolder = "/out/";

void check(bool ok, const char* what, const std::string& name = {}) {
    if (ok) return;
    std::fprintf(stderr, "psgallery_export_fuzz: %s%s%s\n", what, name.empty() ? "" : ": ", name.c_str());
    std::abort();
}

std::optional<std::string> fileOf(const std::string& path) {
    std::string bytes;
    if (!faults::memoryFile(path, bytes)) return std::nullopt;
    return bytes;
}

// The names in a folder of the table.
std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    pc::dos::Search search;
    for (int16_t code = pc::dos::findFirst(folder + "*", pc::dos::attrAnyFile, search); code == 0;
         code = pc::dos::findNext(search))
        names.insert(search.found.name);
    pc::dos::takeError();
    return names;
}

// The export's stdout and stderr, taken from its stdio streams alone: the
// descriptors stay the fuzzer's, so a sanitizer's report or libFuzzer's
// own lines during an export still reach the log (glibc's stdout and
// stderr are plain variables).
struct Quiet {
    FILE* saved[2] = {stdout, stderr};
    char* buffers[2] = {nullptr, nullptr};
    size_t sizes[2] = {0, 0};
    Quiet() {
        FILE* streams[2];
        for (int i = 0; i < 2; ++i) streams[i] = open_memstream(&buffers[i], &sizes[i]);
        check(streams[0] != nullptr && streams[1] != nullptr, "no memory stream for the export's output");
        stdout = streams[0];
        stderr = streams[1];
    }
    // What stderr took; the streams restored.
    std::string end() {
        FILE* streams[2] = {stdout, stderr};
        stdout = saved[0];
        stderr = saved[1];
        for (FILE* stream : streams) std::fclose(stream);
        std::string err(buffers[1], sizes[1]);
        for (char* buffer : buffers) std::free(buffer);
        return err;
    }
};

// The checks' own pixel loops are left out of coverage: their branches say
// nothing about the input and cost the fuzzer most of its time.
#define UNCOVERED __attribute__((no_sanitize("coverage")))

// A PNG's pixels as ink (black) bits in InkBitmap rows; nullopt when libpng
// cannot read it.
UNCOVERED std::optional<InkBitmap> decodePng(const std::string& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
    image.format = PNG_FORMAT_GRAY;
    std::vector<uint8_t> grey(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr)) return std::nullopt;
    InkBitmap out;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rows.assign(static_cast<size_t>(out.rowBytes()) * out.height, 0);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const uint8_t v = grey[static_cast<size_t>(y) * out.width + x];
            if (v != 0 && v != 255) check(false, "a PNG pixel neither black nor white");
            if (v == 0)
                out.rows[static_cast<size_t>(y) * out.rowBytes() + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
    return out;
}

// The ink bits of a bitmap, the bits past its width ignored.
UNCOVERED bool sameInk(const InkBitmap& a, const InkBitmap& b) {
    if (a.width != b.width || a.height != b.height) return false;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const size_t i = static_cast<size_t>(y) * a.rowBytes() + x / 8;
            const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
            if (((a.rows[i] & bit) != 0) != ((b.rows[i] & bit) != 0)) return false;
        }
    return true;
}

// The characters of a BDF font: code -> width, height and rows.
std::map<int, InkBitmap> parseBdf(const std::string& text) {
    std::map<int, InkBitmap> chars;
    std::istringstream in(text);
    std::string line;
    check(std::getline(in, line) && line == "STARTFONT 2.1", "the BDF does not start as one");
    int declared = -1;
    int code = -1;
    InkBitmap glyph;
    bool ended = false;
    while (std::getline(in, line)) {
        check(!ended, "lines after ENDFONT");
        if (line.rfind("CHARS ", 0) == 0) declared = std::atoi(line.c_str() + 6);
        else if (line.rfind("ENCODING ", 0) == 0) code = std::atoi(line.c_str() + 9);
        else if (line.rfind("BBX ", 0) == 0) {
            std::istringstream bbx(line.substr(4));
            bbx >> glyph.width >> glyph.height;
        } else if (line == "BITMAP") {
            glyph.rows.clear();
            for (int y = 0; y < glyph.height; ++y) {
                check(static_cast<bool>(std::getline(in, line)), "a BDF bitmap cut short");
                check(line.size() == static_cast<size_t>(glyph.rowBytes()) * 2, "a BDF row of the wrong length");
                for (int i = 0; i < glyph.rowBytes(); ++i)
                    glyph.rows.push_back(static_cast<uint8_t>(std::stoi(line.substr(2 * i, 2), nullptr, 16)));
            }
            check(std::getline(in, line) && line == "ENDCHAR", "a BDF character not ended");
            check(code >= 0 && chars.count(code) == 0, "a BDF character without its own code");
            chars[code] = glyph;
            code = -1;
        } else if (line == "ENDFONT") {
            ended = true;
        }
    }
    check(ended, "the BDF not ended");
    check(declared == static_cast<int>(chars.size()), "the BDF's CHARS differs from its characters");
    return chars;
}

// What the font reader gives for a character: its rows, blank for the
// space (never drawn).
InkBitmap glyphBitmap(const PsFont& font, int code) {
    const Glyph g = glyphOf(font, code);
    InkBitmap b{g.width, g.height, {}};
    b.rows.assign(static_cast<size_t>(b.rowBytes()) * b.height, 0);
    if (code != ' ')
        for (size_t i = 0; i < b.rows.size(); ++i) b.rows[i] = font.glyphData[g.position + i];
    return b;
}

// Checks a written file against what it must hold.
void checkWritten(const std::string& name, const std::string& bytes, const LibraryChoice& choice,
                  const ExportPlan& plan, const std::string& dataBytes) {
    const ExportItem* item = nullptr;
    for (const ExportItem& i : plan.items)
        if (i.name == name) item = &i;
    check(item != nullptr, "a file written that was not planned", name);
    if (item->isText) {
        check(bytes == item->text, "the BDF written differs from the one planned");
        const std::map<int, InkBitmap> chars = parseBdf(bytes);
        const PsFont font = loadPsFont(inFolder + choice.listedName, choice.type);
        for (int code = firstFontCode; code <= lastFontCode; ++code) {
            const Glyph g = glyphOf(font, code);
            const bool held = g.width > 0 && g.height > 0 && g.inside;
            check(chars.count(code) == (held ? 1u : 0u), "a character held but not in the BDF, or the reverse");
            if (held) check(sameInk(chars.at(code), glyphBitmap(font, code)), "a BDF character's bits differ");
        }
        return;
    }
    const std::optional<InkBitmap> decoded = decodePng(bytes);
    check(decoded.has_value(), "a PNG libpng cannot read", name);
    check(sameInk(*decoded, item->bitmap), "a PNG's pixels differ from the bitmap planned");
    if (!isPictureLibrary(choice.type)) return;
    // The picture as it stands in the data file, record NNN of the name.
    const PsFileKind& kind = kindOf(choice.type);
    const int n = std::atoi(name.c_str());
    const size_t at = kind.headerSize + static_cast<size_t>(n - 1) * kind.recordSize;
    check(n >= 1 && at + kind.recordSize <= dataBytes.size(), "a picture numbered past the data file");
    PsBitmap picture{};
    kind.readPicture(reinterpret_cast<const uint8_t*>(dataBytes.data()) + at, picture);
    InkBitmap raw{pictureWidth, pictureHeight, Bytes(picture.begin(), picture.end())};
    check(sameInk(*decoded, raw), "a PNG's pixels differ from the picture in the data file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const fuzzing::EmptiedAfter emptied;
    const uint8_t options = data[0];
    const uint8_t which = data[1];
    const PsFileKind& kind = psFileKinds[(options & 7) % psFileKinds.size()];
    const bool library = isPictureLibrary(kind.type);
    const bool lone = (options & 8) != 0;
    std::string names;
    std::string dataBytes;
    if (library) {
        if (size < 4) return 0;
        const size_t nameLength = std::min<size_t>(data[2] | data[3] << 8, size - 4);
        names.assign(reinterpret_cast<const char*>(data + 4), nameLength);
        dataBytes.assign(reinterpret_cast<const char*>(data + 4 + nameLength), size - 4 - nameLength);
    } else {
        dataBytes.assign(reinterpret_cast<const char*>(data + 2), size - 2);
    }
    const std::string listed = "F" + std::string(kind.listedExtension);
    const std::string companion = "F" + std::string(companionExtension(kind));
    const bool listedIsNames = library && sameLetters(companionExtension(kind), kind.dataExtension);
    const std::string& listedBytes = library && listedIsNames ? names : dataBytes;

    faults::clearMemoryFiles();
    faults::reset();
    faults::addMemoryFile(inFolder + listed, listedBytes);
    if (library && !lone) faults::addMemoryFile(inFolder + companion, listedIsNames ? dataBytes : names);
    check(pc::dos::changeDirectory(inFolder), "cannot enter the folder");
    const LibraryChoice choice{inFolder + listed, inFolder, listed, kind.type};
    // A missing data file reads as none.
    const std::string data0 = library && lone && listedIsNames ? std::string() : dataBytes;

    // The plan, and the calls reading the library takes, so the failing call
    // is one of the export's own.
    const ExportPlan plan = planExport(choice);
    int64_t reading[faults::callKinds];
    for (int k = 0; k < faults::callKinds; ++k) reading[k] = faults::callCount(static_cast<faults::Call>(k));
    faults::reset();

    const bool failing = (options & 0x10) != 0;
    if (failing) {
        struct Failure {
            faults::Call call;
            int error;
        };
        constexpr Failure failures[] = {{faults::Call::Write, ENOSPC},
                                        {faults::Call::Open, EIO},
                                        {faults::Call::Close, EIO},
                                        {faults::Call::Rename, EIO},
                                        {faults::Call::MakeDirectory, EACCES}};
        const Failure f = failures[(options >> 5) % 5];
        faults::failCall(f.call, reading[static_cast<int>(f.call)] + 1 + which % 8, f.error);
    }
    const int32_t handles = pc::dos::openHandleCount();
    Quiet quiet;
    const int status = exportLibrary(choice, outFolder, false);
    const std::string complaints = quiet.end();
    const bool injected = faults::injectedCount() > 0;
    faults::reset();

    check(pc::dos::openHandleCount() == handles, "a handle was left open");
    check(fileOf(inFolder + listed) == listedBytes, "the listed file changed");
    if (library && !lone)
        check(fileOf(inFolder + companion) == (listedIsNames ? dataBytes : names), "the companion changed");
    if (library && lone) check(!fileOf(inFolder + companion).has_value(), "a missing companion was made");
    check(status == 0 || status == 1, "an exit status other than 0 and 1");

    const std::set<std::string> written = namesIn(outFolder);
    for (const std::string& name : written) checkWritten(name, *fileOf(outFolder + name), choice, plan, data0);
    // The folder is the export's own: a failure leaves it only with files in it.
    uint8_t attr = 0;
    const bool folderLeft = pc::dos::attributesOf("/out", attr);
    pc::dos::takeError();
    check(!(status == 1 && written.empty() && folderLeft), "a failed export left the empty folder it made");
    if (injected) {
        check(status == 1, "a failed write reported as success");
        check(complaints.rfind("psgallery: ", 0) == 0, "a failed write without its message");
        return 0;
    }
    // A library that cannot be read whole writes nothing.
    std::set<std::string> planned;
    if (plan.failure.empty())
        for (const ExportItem& item : plan.items) planned.insert(item.name);
    check(written == planned, "the files written are not the files planned");
    const bool whole = plan.shortfall.empty() && plan.failure.empty();
    check(status == (whole ? 0 : 1), "the exit status does not follow what was exported");
    check(complaints.empty() == whole, "a message without a shortfall, or the reverse");
    return 0;
}
