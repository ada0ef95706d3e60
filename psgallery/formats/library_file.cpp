/*
 * Works out which files make up a picture library or character set, then opens, counts and reads
 * their records, guided by the rows of psFileKinds. A path from companionPath goes to
 * openLibraryFile, readRecord fills the file's one buffer, and pictureOf turns that buffer into a
 * bitmap. The DOS layer keeps an error code pending until it is taken: failure takes it for use
 * and forget drops it, so that a later check does not report an earlier call. The first code is
 * kept in readError, which lets callers read on and ask at the end.
 */
#include "psgallery/formats/library_file.hpp"

#include <algorithm>
#include <cctype>

namespace psgallery {

namespace dos = pc::dos;

namespace {

// The wanted extension written letter by letter in the case of the model's.
std::string inCaseOf(std::string_view wanted, std::string_view model) {
    // Letters past the model's end become capitals. ".PNM" after the model ".Pog" gives ".Pnm".
    std::string out(wanted);
    for (size_t i = 0; i < out.size(); ++i) {
        const bool lower = i < model.size() && std::islower(static_cast<unsigned char>(model[i]));
        out[i] = static_cast<char>(lower ? std::tolower(static_cast<unsigned char>(out[i]))
                                         : std::toupper(static_cast<unsigned char>(out[i])));
    }
    return out;
}

void forget() { dos::takeError(); }

// Takes the pending code: that of a failed call, or 0, a missing file aside
// where that is allowed (a library's companion may be absent).
int16_t failure(bool missingAllowed) {
    // Taken even when it is then ignored, so it cannot surface in the next check.
    const int16_t code = dos::takeError();
    if (missingAllowed && (code == dos::errFileNotFound || code == dos::errPathNotFound)) return 0;
    return code;
}

// The first failure is the one kept.
void note(LibraryFile& library, int16_t code) {
    // A code of 0 changes nothing, so callers may pass on the outcome of a call that went well.
    if (library.readError == 0) library.readError = code;
}

}  // namespace

bool sameLetters(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads b for as long as a lasts. The casts
    // are needed since toupper is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

std::string_view extensionOf(std::string_view name) {
    const size_t dot = name.rfind('.');
    // A name that only begins with a dot has no extension: ".POG" gives none, "A.B.POG" gives
    // ".POG". The result is a view into name and lives no longer than it.
    if (dot == std::string_view::npos || dot == 0) return {};
    return name.substr(dot);
}

PsFileType typeOfListedName(std::string_view name) {
    const std::string_view extension = extensionOf(name);
    for (const PsFileKind& kind : psFileKinds)
        if (sameLetters(extension, kind.listedExtension)) return kind.type;
    return PsFileType::None;
}

PsFileType typeOfLibraryName(std::string_view name) {
    // The first matching row wins, so the table's order settles a shared .PNM. The test for an
    // empty name extension keeps a name without extension from matching the character sets.
    const std::string_view extension = extensionOf(name);
    for (const PsFileKind& kind : psFileKinds)
        if (sameLetters(extension, kind.listedExtension) || sameLetters(extension, kind.dataExtension) ||
            (!kind.nameExtension.empty() && sameLetters(extension, kind.nameExtension)))
            return kind.type;
    return PsFileType::None;
}

bool isPngImage(const std::string& path) {
    constexpr uint8_t signature[8]{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    uint8_t start[8]{};
    int32_t got = 0;
    // Only a regular file is opened: a FIFO would wait for a writer.
    const dos::Handle file = dos::findExact(path) ? dos::open(path, dos::OpenMode::Read) : dos::noHandle;
    if (file != dos::noHandle) {
        // A file shorter than the signature leaves got below 8 and is no PNG image, as is one that
        // could not be opened.
        got = dos::read(file, start, sizeof start);
        dos::close(file);
    }
    forget();
    return got == static_cast<int32_t>(sizeof start) && std::equal(start, start + 8, signature);
}

std::string baseNameOf(std::string_view name) {
    return std::string(name.substr(0, name.size() - extensionOf(name).size()));
}

std::string companionPath(const std::string& directory, std::string_view listedName, std::string_view extension) {
    // For types whose listed file is also the data file there is nothing to look for, and the name
    // keeps its exact letters.
    if (sameLetters(extensionOf(listedName), extension)) return directory + std::string(listedName);
    const std::string base = baseNameOf(listedName);
    const std::string preferred = base + inCaseOf(extension, extensionOf(listedName));
    uint8_t attr = 0;
    if (dos::attributesOf(directory + preferred, attr)) return directory + preferred;
    forget();
    // Another case pattern: the listed file's base name kept as it stands
    // first, then the extension's pattern, then the first by name. FIFOs
    // and devices are found too, so that they are refused, not missed.
    std::string best;
    int bestRank = -1;
    dos::Search search;
    for (int16_t code = dos::findFirst(directory + "*", dos::attrHidden | dos::attrSystem, search); code == 0;
         code = dos::findNext(search)) {
        const std::string& name = search.found.name;
        if (name.size() != preferred.size() || !sameLetters(name, preferred)) continue;
        // For "Cats.pog" and ".PNM" the preferred name is "Cats.pnm". Then "Cats.PNM" ranks 2,
        // "CATS.pnm" 1 and "CATS.PNM" 0.
        const int rank = (name.compare(0, base.size(), base) == 0 ? 2 : 0) +
                         (name.compare(base.size(), std::string::npos, preferred, base.size()) == 0 ? 1 : 0);
        // Strictly greater, so of equal ranks the one found first stays. Starting from -1 lets a
        // rank of 0 be taken.
        if (rank > bestRank) {
            best = name;
            bestRank = rank;
        }
    }
    forget();
    // With no file there, the preferred path is returned all the same, and opening it gives an
    // empty library.
    return directory + (best.empty() ? preferred : best);
}

std::string dataPathOf(const std::string& directory, std::string_view listedName, PsFileType type) {
    if (type == PsFileType::None) return directory + std::string(listedName);
    return companionPath(directory, listedName, kindOf(type).dataExtension);
}

std::string namePathOf(const std::string& directory, std::string_view listedName, PsFileType type) {
    // An empty extension must stop here: companionPath would otherwise build a path from the bare
    // base name.
    if (kindOf(type).nameExtension.empty()) return {};
    return companionPath(directory, listedName, kindOf(type).nameExtension);
}

// The caller's recordSize counts only for a file that is not a picture data file; for those the
// table's sizes replace it. The result owns an open handle until closeLibraryFile.
LibraryFile openLibraryFile(const std::string& path, uint16_t recordSize) {
    LibraryFile library;
    library.path = path;
    const bool found = dos::findExact(path);
    const std::string name = dos::nameOf(path);
    const std::string_view extension = extensionOf(name);
    for (const PsFileKind& kind : psFileKinds)
        if (isPictureLibrary(kind.type) && sameLetters(extension, kind.dataExtension)) library.kind = kind.type;
    library.recordSize = recordSize;
    if (library.kind != PsFileType::None) {
        library.recordSize = kindOf(library.kind).recordSize;
        library.headerSize = kindOf(library.kind).headerSize;
    }
    // A missing file leaves readError at 0 and so reads as an empty library; another reason for
    // not finding it is kept.
    if (!found) library.readError = failure(true);
    // Only ever read: a missing file reads as empty and is never created.
    if (found) {
        library.file = dos::open(path, dos::OpenMode::Read);
        library.readError = failure(false);
        // A refused open without a code gets one here, or the file would pass for an empty one.
        if (library.file == dos::noHandle && library.readError == 0) library.readError = dos::errAccessDenied;
    }
    library.recordBuffer.assign(std::max<uint16_t>(library.recordSize, 1), 0);
    // Counting comes last because it needs the handle and both sizes.
    library.recordCount = countRecords(library);
    return library;
}

int32_t countAllRecords(LibraryFile& library) {
    if (library.file == dos::noHandle || library.recordSize == 0) return 0;
    int32_t count = 0;
    if (library.headerSize != 0) {
        uint8_t header[10]{};
        dos::seek(library.file, 0);
        const int32_t got = dos::read(library.file, header, sizeof header);
        // An empty file, or one of 1 to 9 bytes, has no count word: it holds nothing.
        if (got == static_cast<int32_t>(sizeof header)) count = header[8] | (header[9] << 8);
    } else {
        const int32_t size = dos::fileSize(library.file);
        // Bytes after the last whole record are not counted: 1500 bytes at 572 a record are 2.
        if (size > 0) count = size / library.recordSize;
    }
    note(library, failure(false));
    return count;
}

uint16_t countRecords(LibraryFile& library) { return static_cast<uint16_t>(countAllRecords(library)); }

void readRecord(LibraryFile& library, int32_t n) {
    // Cleared first, so a short read, a failed seek or a closed file leaves zeros and not the
    // record before.
    std::fill(library.recordBuffer.begin(), library.recordBuffer.end(), 0);
    if (library.file == dos::noHandle) return;
    // Record 3 of a new PS file starts at 2 * 572 + 10 = 1154. The 64-bit product cannot overflow,
    // and the clamp makes it fit the 32-bit seek; record 0 lands on 0.
    int64_t position = (static_cast<int64_t>(n) - 1) * library.recordSize + library.headerSize;
    position = std::clamp<int64_t>(position, 0, INT32_MAX);
    if (dos::seek(library.file, static_cast<int32_t>(position)))
        dos::read(library.file, library.recordBuffer.data(), library.recordSize);
    note(library, failure(false));
}

// Call it after readRecord and before closeLibraryFile: the table's readers copy without looking
// at the buffer's size, and closing empties the buffer. Without a reader, a buffer too small for a
// bitmap gives a blank picture.
PsBitmap pictureOf(const LibraryFile& pictures) {
    PsBitmap picture{};
    const RecordReader reader = kindOf(pictures.kind).readPicture;
    if (reader != nullptr) reader(pictures.recordBuffer.data(), picture);
    else if (pictures.recordBuffer.size() >= picture.size())
        std::copy_n(pictures.recordBuffer.begin(), picture.size(), picture.begin());
    return picture;
}

// May be called again on a closed file. The path, the count and readError stay for messages.
void closeLibraryFile(LibraryFile& library) {
    if (library.file != dos::noHandle) dos::close(library.file);
    library.file = dos::noHandle;
    library.recordBuffer.clear();
    // clear alone would keep the memory.
    library.recordBuffer.shrink_to_fit();
    forget();
}

ImageLibrary openImageLibrary(const std::string& directory, std::string_view listedName, PsFileType type) {
    ImageLibrary library;
    library.names = openLibraryFile(namePathOf(directory, listedName, type), nameRecordBytes);
    // bitmapBytes is only the starting value; a .SHP gets its 577 bytes from the table.
    library.pictures = openLibraryFile(dataPathOf(directory, listedName, type), bitmapBytes);
    library.pictureCount = library.pictures.recordCount;
    return library;
}

LibraryChoice libraryOfFile(const std::string& path) {
    LibraryChoice choice;
    const std::string full = dos::normalisePath(path, dos::currentDirectory());
    choice.path = full;
    choice.directory = dos::directoryOf(full);
    const std::string name = dos::nameOf(full);
    using Problem = LibraryChoice::Problem;
    uint8_t attr = 0;
    // Looked at, never opened: opening a FIFO would wait for a writer.
    const bool exists = dos::attributesOf(full, attr);
    forget();
    // A missing file is tested first, as attr then says nothing about it.
    if (!exists || (attr & (dos::attrDirectory | dos::attrSystem)) != 0) {
        choice.problem = !exists                            ? Problem::Missing
                         : (attr & dos::attrDirectory) != 0 ? Problem::Directory
                                                            : Problem::NotRegular;
        return choice;
    }
    const std::string_view extension = extensionOf(name);
    for (const PsFileKind& kind : psFileKinds)
        if (sameLetters(extension, kind.listedExtension)) {
            choice.type = kind.type;
            choice.listedName = name;
        }
    if (choice.type == PsFileType::None) {
        // A data or name file: the library it belongs to is the one whose
        // listed file is there (a .PNM may name a .POG's pictures or a .PNG's).
        std::vector<const PsFileKind*> kinds;
        // Runs in step with kinds; present holds indexes into both.
        std::vector<std::string> listed;
        std::vector<size_t> present;
        for (const PsFileKind& kind : psFileKinds) {
            // A .PNM matches two rows, a .DAT or .SDR one. Asking for a picture library keeps a
            // name without extension from matching the empty name extension of the character sets.
            if (!sameLetters(extension, kind.dataExtension) &&
                !(isPictureLibrary(kind.type) && sameLetters(extension, kind.nameExtension)))
                continue;
            kinds.push_back(&kind);
            listed.push_back(dos::nameOf(companionPath(choice.directory, name, kind.listedExtension)));
            const std::string at = choice.directory + listed.back();
            // An ordinary image CATS.PNG beside CATS.POG and CATS.PNM is passed over here, so the
            // choice is not ambiguous.
            if (dos::findExact(at) && !isPngImage(at)) present.push_back(kinds.size() - 1);
            forget();
        }
        if (kinds.empty()) {
            choice.problem = Problem::NotPs;
            return choice;
        }
        // With no listed file there, the first kind in table order gives the name to report.
        const size_t taken = present.empty() ? 0 : present[0];
        choice.type = kinds[taken]->type;
        choice.listedName = listed[taken];
        if (present.size() > 1) {
            choice.problem = Problem::Ambiguous;
            choice.otherName = listed[present[1]];
        } else if (present.empty() && kinds.size() > 1) {
            // Only a shared name file gets here. With a single kind the type is certain, so a .DAT
            // without its .NAM is still accepted.
            choice.problem = Problem::NoPictures;
        }
    }
    // Covers a .PNG chosen directly, and an earlier problem is not overwritten.
    if (choice.problem == Problem::None && isPngImage(choice.directory + choice.listedName))
        choice.problem = Problem::PngImage;
    return choice;
}

std::string captionOf(const uint8_t* record) {
    // Takes the full 16 bytes, so the record needs no closing zero. "CAT", two blanks and 11 zeros
    // come out as "CAT"; zeros before the last other character stay.
    std::string caption(reinterpret_cast<const char*>(record), nameRecordBytes);
    while (!caption.empty() && caption.back() == '\0') caption.pop_back();
    while (!caption.empty() && caption.back() == ' ') caption.pop_back();
    return caption;
}

}  // namespace psgallery
