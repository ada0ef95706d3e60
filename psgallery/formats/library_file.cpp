#include "psgallery/formats/library_file.hpp"

#include <algorithm>
#include <cctype>

namespace psgallery {

namespace dos = pc::dos;

namespace {

// The wanted extension written letter by letter in the case of the model's.
std::string inCaseOf(std::string_view wanted, std::string_view model) {
    std::string out(wanted);
    for (size_t i = 0; i < out.size(); ++i) {
        const bool lower = i < model.size() && std::islower(static_cast<unsigned char>(model[i]));
        out[i] = static_cast<char>(lower ? std::tolower(static_cast<unsigned char>(out[i]))
                                         : std::toupper(static_cast<unsigned char>(out[i])));
    }
    return out;
}

void forget() { dos::takeError(); }

// Takes the pending code; true when a call failed, a missing file aside
// where that is allowed (a library's companion may be absent).
bool failed(bool missingAllowed) {
    const int16_t code = dos::takeError();
    if (missingAllowed && (code == dos::errFileNotFound || code == dos::errPathNotFound)) return false;
    return code != 0;
}

}  // namespace

bool sameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

std::string_view extensionOf(std::string_view name) {
    const size_t dot = name.rfind('.');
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
    const dos::Handle file = dos::open(path, dos::OpenMode::Read);
    if (file != dos::noHandle) {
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
    const std::string base = baseNameOf(listedName);
    const std::string preferred = base + inCaseOf(extension, extensionOf(listedName));
    uint8_t attr = 0;
    if (dos::attributesOf(directory + preferred, attr)) return directory + preferred;
    forget();
    dos::Search search;
    for (int16_t code = dos::findFirst(directory + "*", 0, search); code == 0; code = dos::findNext(search)) {
        const std::string& name = search.found.name;
        if (name.size() == preferred.size() && name.compare(0, base.size(), base) == 0 &&
            sameLetters(extensionOf(name), extension)) {
            forget();
            return directory + name;
        }
    }
    forget();
    return directory + preferred;
}

std::string dataPathOf(const std::string& directory, std::string_view listedName, PsFileType type) {
    if (type == PsFileType::OldPs) return companionPath(directory, listedName, kindOf(type).dataExtension);
    return directory + std::string(listedName);
}

std::string namePathOf(const std::string& directory, std::string_view listedName, PsFileType type) {
    if (type == PsFileType::OldPs) return directory + std::string(listedName);
    if (isPictureLibrary(type)) return companionPath(directory, listedName, kindOf(type).nameExtension);
    return {};
}

LibraryFile openLibraryFile(const std::string& path, uint16_t recordSize) {
    LibraryFile library;
    library.path = path;
    const bool found = dos::findExact(path);
    const std::string name = dos::nameOf(path);
    const std::string_view extension = extensionOf(name);
    for (const PsFileKind& kind : psFileKinds)
        if (kind.recordSize != 0 && sameLetters(extension, kind.dataExtension)) library.kind = kind.type;
    library.recordSize = recordSize;
    if (library.kind != PsFileType::None) {
        library.recordSize = kindOf(library.kind).recordSize;
        library.headerSize = kindOf(library.kind).headerSize;
        library.recordData = kindOf(library.kind).bitmapOffset;
    }
    if (!found) library.readFailed = failed(true);
    // Only ever read: a missing file reads as empty and is never created.
    if (found) {
        library.file = dos::open(path, dos::OpenMode::Read);
        library.readFailed = failed(false) || library.file == dos::noHandle;
    }
    library.recordBuffer.assign(std::max<uint16_t>(library.recordSize, 1), 0);
    library.recordCount = countRecords(library);
    return library;
}

uint16_t countRecords(LibraryFile& library) {
    if (library.file == dos::noHandle || library.recordSize == 0) return 0;
    uint16_t count = 0;
    if (library.headerSize != 0) {
        uint8_t header[10]{};
        dos::seek(library.file, 0);
        const int32_t got = dos::read(library.file, header, sizeof header);
        // An empty file, or one of 1 to 9 bytes, has no count word: it holds nothing.
        if (got == static_cast<int32_t>(sizeof header)) count = static_cast<uint16_t>(header[8] | (header[9] << 8));
    } else {
        const int32_t size = dos::fileSize(library.file);
        if (size > 0) count = static_cast<uint16_t>(size / library.recordSize);
    }
    if (failed(false)) library.readFailed = true;
    return count;
}

void readRecord(LibraryFile& library, int32_t n) {
    std::fill(library.recordBuffer.begin(), library.recordBuffer.end(), 0);
    if (library.file == dos::noHandle) return;
    int64_t position = (static_cast<int64_t>(n) - 1) * library.recordSize + library.headerSize;
    position = std::clamp<int64_t>(position, 0, INT32_MAX);
    if (dos::seek(library.file, static_cast<int32_t>(position)))
        dos::read(library.file, library.recordBuffer.data(), library.recordSize);
    if (failed(false)) library.readFailed = true;
}

void closeLibraryFile(LibraryFile& library) {
    if (library.file != dos::noHandle) dos::close(library.file);
    library.file = dos::noHandle;
    library.recordBuffer.clear();
    library.recordBuffer.shrink_to_fit();
    forget();
}

ImageLibrary openImageLibrary(const std::string& directory, std::string_view listedName, PsFileType type) {
    ImageLibrary library;
    library.names = openLibraryFile(namePathOf(directory, listedName, type), nameRecordBytes);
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
    if (!dos::findExact(full)) {
        forget();
        choice.problem = Problem::Missing;
        return choice;
    }
    choice.type = typeOfLibraryName(name);
    const std::string_view extension = extensionOf(name);
    if (choice.type == PsFileType::None) {
        choice.problem = Problem::NotPs;
    } else if (sameLetters(extension, kindOf(choice.type).listedExtension)) {
        choice.listedName = name;
    } else if (choice.type != PsFileType::NewPs) {
        // A .DAT lists as its .NAM, an .SDR as its .SHP.
        choice.listedName = dos::nameOf(companionPath(choice.directory, name, kindOf(choice.type).listedExtension));
    } else {
        // A .PNM names the pictures of a .POG or a .PNG of its base name.
        const std::string pog = companionPath(choice.directory, name, ".POG");
        const std::string png = companionPath(choice.directory, name, ".PNG");
        const bool hasPog = dos::findExact(pog);
        const bool hasPng = dos::findExact(png) && !isPngImage(png);
        forget();
        choice.type = hasPog || !hasPng ? PsFileType::NewPs : PsFileType::HiresPs;
        choice.listedName = dos::nameOf(hasPog || !hasPng ? pog : png);
        if (hasPog && hasPng) {
            choice.problem = Problem::Ambiguous;
            choice.otherName = dos::nameOf(png);
        } else if (!hasPog && !hasPng) {
            choice.problem = Problem::Missing;
        }
    }
    if (choice.problem == Problem::None && choice.type == PsFileType::HiresPs &&
        isPngImage(choice.directory + choice.listedName))
        choice.problem = Problem::PngImage;
    return choice;
}

std::string captionOf(const uint8_t* record) {
    std::string caption(reinterpret_cast<const char*>(record), nameRecordBytes);
    while (!caption.empty() && caption.back() == '\0') caption.pop_back();
    while (!caption.empty() && caption.back() == ' ') caption.pop_back();
    return caption;
}

}  // namespace psgallery
