/*
 * Exports one picture library or character set by first reading it whole into a plan in memory and
 * only then touching the target folder. exportLibrary drives the run: planExport goes through
 * openPictures or loadFont and fills the plan with finished bitmaps and text, and each item is
 * then written to a temporary file and renamed into place. Two messages steer it: a failure stops
 * the run before anything is written, while a shortfall lets the rest be written but still makes
 * the exit status 1. Errors of the dos layer are picked up with takeError, so a call whose error
 * does not matter is followed by a takeError that drops it.
 */
#include "psgallery/export/export_library.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pc/command_line.hpp"
#include "pc/cp437.hpp"
#include "pc/dos.hpp"
#include "psgallery/formats/ps_font.hpp"

namespace psgallery {

namespace dos = pc::dos;

namespace {

constexpr int sheetWidth = 320;

std::string shown(const std::string& path) { return pc::escapeControls(path); }

void complain(const std::string& message) { std::fprintf(stderr, "psgallery: %s\n", message.c_str()); }

// Reads each picture held into its own item. When openPictures reports a failure, held is still 0,
// so the loop does nothing and the first reason is kept.
void planPictures(const LibraryChoice& choice, ExportPlan& plan) {
    plan.what = "pictures";
    OpenedPictures opened = openPictures(choice);
    plan.failure = opened.failure;
    plan.shortfall = opened.shortfall;
    ImageLibrary& library = opened.library;
    plan.items.reserve(static_cast<size_t>(opened.held));
    for (int32_t n = 1; n <= opened.held; ++n) {
        readRecord(library.names, n);
        const std::string caption = captionOf(library.names.data());
        readRecord(library.pictures, n);
        const PsBitmap picture = pictureOf(library.pictures);
        ExportItem item;
        // The file name is built from the caption's raw bytes, so a byte past ASCII becomes a
        // single "_". The title gets the same caption converted to UTF-8.
        item.name = pictureFileName(n, opened.held, caption);
        item.title = pc::cp437::textToUtf8(caption);
        item.bitmap = InkBitmap{pictureWidth, pictureHeight, std::vector<uint8_t>(picture.begin(), picture.end())};
        plan.items.push_back(std::move(item));
    }
    plan.held = opened.held;
    // The reading loop does not check for errors; they stay in the library's files and are
    // collected here. This has to come before the files are closed, because readFailure also looks
    // at the handle. A failure found now stops the whole export, including pictures already read.
    if (plan.failure.empty()) plan.failure = readFailure(library);
    closeLibraryFile(library.names);
    closeLibraryFile(library.pictures);
}

// A character the font holds: a size, and a bitmap wholly in the file.
bool held(const Glyph& glyph) { return glyph.width > 0 && glyph.height > 0 && glyph.inside; }

// The glyph's rows with the bits past its width cleared.
std::vector<uint8_t> glyphRows(const PsFont& font, const Glyph& glyph, int code) {
    // Rows are padded to whole bytes: a width of 10 takes 2 bytes a row.
    const int rowBytes = (glyph.width + 7) / 8;
    std::vector<uint8_t> rows(static_cast<size_t>(rowBytes) * glyph.height, 0);
    if (code == ' ') return rows;  // never drawn: its bitmap is whatever lies there
    // Callers must have checked held() first: the copy has no bounds check of its own and relies
    // on the bitmap lying inside glyphData.
    std::copy_n(font.glyphData.begin() + glyph.position, rows.size(), rows.begin());
    if (glyph.width % 8 != 0) {
        // For a width of 10, 0xFF00 >> 2 is 0x3FC0, and its low byte 0xC0 keeps the two leftmost
        // bits of the last byte. Widths divisible by 8 are skipped, as the mask would come out as
        // 0 and wipe a full byte.
        const auto keep = static_cast<uint8_t>(0xFF00 >> (glyph.width % 8));
        for (int y = 0; y < glyph.height; ++y) rows[static_cast<size_t>(y) * rowBytes + rowBytes - 1] &= keep;
    }
    return rows;
}

// Builds the BDF text in two passes, because the header must state the bounding box and the number
// of characters before the first of them appears. Both passes must pick characters by the same
// held() test, or the CHARS count would not match.
std::string bdfFont(const PsFont& font, const std::string& familyName) {
    int widest = 0;
    int tallest = 0;
    int count = 0;
    for (int code = firstFontCode; code <= lastFontCode; ++code) {
        const Glyph glyph = glyphOf(font, code);
        if (!held(glyph)) continue;
        widest = std::max<int>(widest, glyph.width);
        tallest = std::max<int>(tallest, glyph.height);
        ++count;
    }
    // Point size for a font as tall as its tallest character at 60 dots an inch.
    const int points = std::max(1, (tallest * 72 + bdfResolutionY / 2) / bdfResolutionY);
    std::string out;
    const auto line = [&out](const std::string& text) { out += text + "\n"; };
    line("STARTFONT 2.1");
    line("FONT " + familyName);
    // A tallest character of 16 rows gives (16 * 72 + 30) / 60 = 19 points, rounded to the
    // nearest.
    line("SIZE " + std::to_string(points) + " " + std::to_string(bdfResolutionX) + " " +
         std::to_string(bdfResolutionY));
    line("FONTBOUNDINGBOX " + std::to_string(widest) + " " + std::to_string(tallest) + " 0 0");
    // The 9 is the number of property lines up to ENDPROPERTIES; change it when adding or removing
    // one.
    line("STARTPROPERTIES 9");
    line("FAMILY_NAME \"" + familyName + "\"");
    line("PIXEL_SIZE " + std::to_string(tallest));
    // BDF gives this property in tenths of a point, so 19 points are written as 190.
    line("POINT_SIZE " + std::to_string(points * 10));
    line("RESOLUTION_X " + std::to_string(bdfResolutionX));
    line("RESOLUTION_Y " + std::to_string(bdfResolutionY));
    // The whole font lies above the baseline. Shorter characters are raised to line up at the top:
    // 10 rows in a font of 16 get a vertical offset of 6.
    line("FONT_ASCENT " + std::to_string(tallest));
    line("FONT_DESCENT 0");
    line("CHARSET_REGISTRY \"ISO10646\"");
    line("CHARSET_ENCODING \"1\"");
    line("ENDPROPERTIES");
    line("CHARS " + std::to_string(count));
    for (int code = firstFontCode; code <= lastFontCode; ++code) {
        const Glyph glyph = glyphOf(font, code);
        if (!held(glyph)) continue;
        char name[16];
        std::snprintf(name, sizeof name, "uni%04X", code);
        line(std::string("STARTCHAR ") + name);
        line("ENCODING " + std::to_string(code));
        // SWIDTH is in thousandths of the point size. As the horizontal resolution is 72, one dot
        // is one point, so a width of 8 at 19 points gives 8000 / 19 = 421.
        line("SWIDTH " + std::to_string(glyph.width * 1000 / points) + " 0");
        line("DWIDTH " + std::to_string(glyph.width) + " 0");
        // Characters stand on the top line as on the font page.
        line("BBX " + std::to_string(glyph.width) + " " + std::to_string(glyph.height) + " 0 " +
             std::to_string(tallest - glyph.height));
        line("BITMAP");
        // The padding bits are already cleared here, and each row becomes two hex digits a byte: a
        // width of 10 gives four digits.
        const std::vector<uint8_t> rows = glyphRows(font, glyph, code);
        const int rowBytes = (glyph.width + 7) / 8;
        for (int y = 0; y < glyph.height; ++y) {
            std::string hex;
            for (int i = 0; i < rowBytes; ++i) {
                char byte[3];
                std::snprintf(byte, sizeof byte, "%02X", rows[static_cast<size_t>(y) * rowBytes + i]);
                hex += byte;
            }
            line(hex);
        }
        line("ENDCHAR");
    }
    line("ENDFONT");
    return out;
}

// Plans two items, the BDF text and the PNG sheet, or none when the font could not be loaded or
// holds no characters; failure or shortfall then says why.
void planFont(const LibraryChoice& choice, ExportPlan& plan) {
    plan.what = "characters";
    const LoadedFont loaded = loadFont(choice);
    plan.failure = loaded.failure;
    plan.shortfall = loaded.shortfall;
    if (!loaded.loaded) return;
    const PsFont& font = loaded.font;
    const std::string& path = loaded.path;
    int outside = 0;
    for (int code = firstFontCode; code <= lastFontCode; ++code) {
        const Glyph glyph = glyphOf(font, code);
        // Characters with a zero width or height are simply absent and counted nowhere. Those with
        // a size but a bitmap reaching past the file are counted apart and reported as a
        // shortfall.
        if (held(glyph)) ++plan.held;
        else if (glyph.width > 0 && glyph.height > 0) ++outside;
    }
    if (outside > 0)
        plan.shortfall = shown(path) + ": " + std::to_string(outside) + " characters lie outside the file, left out";
    if (plan.held == 0) {
        // When each sized character lies outside the file, that message is already set and stays,
        // being the more exact one.
        if (plan.shortfall.empty()) plan.shortfall = shown(path) + ": holds no characters";
        return;
    }
    const std::string base = baseNameOf(choice.listedName);
    ExportItem bdf;
    bdf.name = base + ".bdf";
    bdf.isText = true;
    // The family name goes into an unquoted FONT line and a quoted property, so spaces and
    // quotation marks are replaced. The file names keep the base name as it is.
    bdf.text = bdfFont(font, safeFileName(base));
    plan.items.push_back(std::move(bdf));
    ExportItem sheet;
    sheet.name = base + ".png";
    sheet.title = base + "  " + std::string(kindOf(choice.type).typeName);
    while (!sheet.title.empty() && sheet.title.back() == ' ') sheet.title.pop_back();
    sheet.bitmap = characterSheet(font);
    plan.items.push_back(std::move(sheet));
}

}  // namespace

// Runs through the tests in turn; the first that fails sets the reason and falls through to -1.
// Only a file passing all of them returns its size, and 0 is a valid one, so callers test for less
// than 0.
int32_t regularFileSize(const std::string& path, std::string& reason) {
    uint8_t attr = 0;
    dos::DirEntry entry;
    if (!dos::attributesOf(path, attr)) reason = reasonOf(dos::takeError(), path);
    else if ((attr & dos::attrDirectory) != 0) reason = std::strerror(EISDIR);
    else if ((attr & dos::attrSystem) != 0) reason = "not a regular file";
    else if (!dos::findExact(path, &entry)) reason = reasonOf(dos::takeError(), path);
    else return entry.size;
    dos::takeError();
    return -1;
}

// Both files are checked before openImageLibrary opens them. On an early return the library is
// still unopened and held is 0.
OpenedPictures openPictures(const LibraryChoice& choice) {
    OpenedPictures opened;
    const std::string dataPath = dataPathOf(choice.directory, choice.listedName, choice.type);
    std::string reason;
    const int32_t size = regularFileSize(dataPath, reason);
    if (size < 0) {
        opened.failure = shown(dataPath) + ": " + reason;
        return opened;
    }
    // A missing name file gives blank captions; something else in its place
    // is not read.
    const std::string namePath = namePathOf(choice.directory, choice.listedName, choice.type);
    uint8_t attr = 0;
    const bool namesThere = dos::attributesOf(namePath, attr);
    // A missing name file is allowed, so its error is dropped here.
    dos::takeError();
    if (namesThere && regularFileSize(namePath, reason) < 0) {
        opened.failure = shown(namePath) + ": " + reason;
        return opened;
    }
    opened.library = openImageLibrary(choice.directory, choice.listedName, choice.type);
    const PsFileKind& kind = kindOf(choice.type);
    // Counts whole records after the header. With a header of 10 bytes and records of 100, a file
    // of 350 bytes holds 340 / 100 = 3; one of 6 bytes would give a negative number, which max
    // turns into 0.
    const int32_t records = std::max(0, size - kind.headerSize) / kind.recordSize;
    const int32_t counted = countAllRecords(opened.library.pictures);
    // The smaller count wins. A count of 5 over 3 stored records exports 3 and reports a
    // shortfall; a count of 2 over 3 stored records exports 2 without one.
    opened.held = std::min(counted, records);
    if (kind.headerSize != 0 && size < kind.headerSize && size > 0)
        opened.shortfall = shown(dataPath) + ": too short to hold its header";
    else if (counted > records)
        opened.shortfall = shown(dataPath) + ": short: its header counts " + std::to_string(counted) +
                           " pictures, the file holds " + std::to_string(records);
    else if (kind.headerSize == 0 && size % kind.recordSize != 0)
        opened.shortfall = shown(dataPath) + ": ends in a partial picture, left out";
    return opened;
}

std::string readFailure(const ImageLibrary& library) {
    // The data file was there a moment ago: not finding it now is a failure.
    const LibraryFile& pictures = library.pictures;
    // The data file must have been opened, so a missing handle counts as an error even without a
    // read error. For the name file only a read error counts, because it may be absent.
    if (pictures.readError != 0 || pictures.file == dos::noHandle) {
        const int16_t code = pictures.readError != 0 ? pictures.readError : dos::errFileNotFound;
        return shown(pictures.path) + ": " + reasonOf(code, pictures.path);
    }
    if (library.names.readError != 0)
        return shown(library.names.path) + ": " + reasonOf(library.names.readError, library.names.path);
    return {};
}

// A file shorter than the font header is a shortfall, not a failure, but loaded stays false for
// both, so callers must test loaded before using the font.
LoadedFont loadFont(const LibraryChoice& choice) {
    LoadedFont loaded;
    loaded.path = dataPathOf(choice.directory, choice.listedName, choice.type);
    std::string reason;
    const int32_t size = regularFileSize(loaded.path, reason);
    if (size < 0) {
        loaded.failure = shown(loaded.path) + ": " + reason;
    } else if (size < fontHeaderBytes) {
        loaded.shortfall = shown(loaded.path) + ": too short to hold a character set";
    } else {
        loaded.font = loadPsFont(loaded.path, choice.type);
        if (loaded.font.readError != 0)
            loaded.failure = shown(loaded.path) + ": " + reasonOf(loaded.font.readError, loaded.path);
        loaded.loaded = loaded.failure.empty();
    }
    return loaded;
}

// Works in two passes: the first places the characters and so finds the sheet's height, the second
// sets their pixels in a bitmap of that size.
InkBitmap characterSheet(const PsFont& font) {
    const FontMetrics metrics = measureFont(font);
    // The font's own line height is raised where needed to leave two rows below the tallest
    // character: 14 becomes 18 for a character of 16 rows. Without this, a tall character on the
    // last line could be drawn past the end of the sheet.
    int lineHeight = metrics.lineHeight;
    for (int code = firstFontCode + 1; code <= lastFontCode; ++code)
        if (held(glyphOf(font, code))) lineHeight = std::max(lineHeight, glyphOf(font, code).height + 2);
    struct Placed {
        int code;
        int x;
        int y;
    };
    std::vector<Placed> placed;
    int penX = 4;
    int penY = 2;
    for (int code = firstFontCode + 1; code <= lastFontCode; ++code) {
        const Glyph glyph = glyphOf(font, code);
        if (!held(glyph) || glyph.width <= 1) continue;
        // At x 300 a width of 19 still fits, as 319 is not greater than 319, while a width of 20
        // moves to the next line.
        if (penX + glyph.width > sheetWidth - 1) {
            penX = 4;
            penY += lineHeight;
        }
        placed.push_back({code, penX, penY});
        penX += glyph.width + metrics.gap;
    }
    InkBitmap sheet;
    sheet.width = sheetWidth;
    // PNG does not allow a height of 0, so a sheet with no characters still gets one row.
    // Otherwise three lines of 18 rows end at 2 + 2 * 18 + 18 = 56.
    sheet.height = placed.empty() ? 1 : penY + lineHeight;
    sheet.rows.assign(static_cast<size_t>(sheet.rowBytes()) * sheet.height, 0);
    for (const Placed& p : placed) {
        const Glyph glyph = glyphOf(font, p.code);
        const int rowBytes = (glyph.width + 7) / 8;
        for (int y = 0; y < glyph.height; ++y)
            for (int x = 0; x < rowBytes * 8 && p.x + x < sheetWidth; ++x)
                if (font.glyphData[glyph.position + static_cast<size_t>(y) * rowBytes + x / 8] & (0x80 >> (x % 8))) {
                    // Pixel column 13 is byte 1, mask 0x80 >> 5 = 0x04. Bits are combined with OR,
                    // because the padding bits of one character may reach into the space of the
                    // next.
                    const int sx = p.x + x;
                    sheet.rows[static_cast<size_t>(p.y + y) * sheet.rowBytes() + sx / 8] |=
                        static_cast<uint8_t>(0x80 >> (sx % 8));
                }
    }
    return sheet;
}

// Works byte by byte and keeps the length: "A/B.1" becomes "A_B_1". The cast to unsigned char is
// needed because isalnum is undefined for negative values, and the 0x80 test keeps the locale from
// letting higher bytes through.
std::string safeFileName(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        if (!(u < 0x80 && (std::isalnum(u) || c == '-' || c == '_'))) c = '_';
    }
    return out;
}

// The padding follows the library's count, not n, so names sort in picture order: picture 7 is
// "007" among 50 and "0007" among 1200.
std::string pictureFileName(int n, int count, const std::string& caption) {
    const int digits = std::max<int>(3, static_cast<int>(std::to_string(count).size()));
    std::string number = std::to_string(n);
    number.insert(0, static_cast<size_t>(std::max(0, digits - static_cast<int>(number.size()))), '0');
    return caption.empty() ? number + ".png" : number + "-" + safeFileName(caption) + ".png";
}

// A type that is neither pictures nor characters gives an empty plan with no message;
// exportLibrary rejects type None before coming here.
ExportPlan planExport(const LibraryChoice& choice) {
    ExportPlan plan;
    if (isPictureLibrary(choice.type)) planPictures(choice, plan);
    else if (isCharacterSet(choice.type)) planFont(choice, plan);
    return plan;
}

int exportLibrary(const LibraryChoice& choice, const std::string& targetDirectory, bool replace) {
    const std::string listed = choice.directory + choice.listedName;
    std::string folder = targetDirectory.empty() ? baseNameOf(choice.listedName) : targetDirectory;
    folder = dos::normalisePath(folder, dos::currentDirectory());
    if (folder.empty() || folder.back() != '/') folder += '/';
    // The folder without its final slash, for looking up and naming the entry itself; the root "/"
    // stays as it is.
    const std::string folderEntry = folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder;
    if (choice.type == PsFileType::None) {
        // The command line turns this away first; a choice made without it lands here.
        complain(shown(choice.path) + ": not a PS library or font");
        return 1;
    }
    const ExportPlan plan = planExport(choice);
    if (!plan.failure.empty()) {
        complain(plan.failure);
        return 1;
    }

    // Nothing is written when a target is in the way: the check comes first.
    uint8_t attr = 0;
    const bool folderExists = dos::attributesOf(folderEntry, attr);
    dos::takeError();
    if (folderExists && (attr & dos::attrDirectory) == 0) {
        complain(shown(folderEntry) + ": " + std::strerror(ENOTDIR));
        return 1;
    }
    // A folder that does not exist yet cannot hold a target in the way, and with replace set one
    // does not matter, so both skip the check.
    if (folderExists && !replace) {
        for (const ExportItem& item : plan.items) {
            if (dos::attributesOf(folder + item.name, attr)) {
                dos::takeError();
                complain(shown(folder + item.name) + ": exists; not replaced (--force replaces it)");
                return 1;
            }
            dos::takeError();
        }
    }
    // An empty plan makes no folder.
    if (!folderExists && !plan.items.empty() && !dos::makeDirectory(folder)) {
        complain(shown(folderEntry) + ": " + reasonOf(dos::takeError(), folder));
        return 1;
    }
    // A folder made here and left empty by a failure goes again; one that
    // holds anything stays (rmdir, never a removal of what it holds).
    const auto failedWith = [&](const std::string& message) {
        // The message arrives fully built, so its error code has been taken before removeDirectory
        // can set another.
        complain(message);
        if (!folderExists) dos::removeDirectory(folder);
        dos::takeError();
        return 1;
    };
    // Files already finished stay in place when a later one fails. Write errors need no check
    // inside the loop: they mark the target as failed, and finishTarget reports that. It also
    // catches a file that appeared after the check above.
    for (const ExportItem& item : plan.items) {
        const std::string path = folder + item.name;
        TargetFile target;
        if (!openTarget(target, path))
            return failedWith(shown(folderEntry) + ": " + reasonOf(target.errorCode, folder));
        if (item.isText) writeTarget(target, item.text.data(), item.text.size());
        else writePng(target, item.bitmap, item.title);
        const TargetResult result = finishTarget(target, replace);
        if (result == TargetResult::Exists)
            return failedWith(shown(path) + ": exists; not replaced (--force replaces it)");
        if (result == TargetResult::Failed) return failedWith(shown(path) + ": " + reasonOf(target.errorCode, path));
    }
    if (!plan.shortfall.empty()) complain(plan.shortfall);
    if (plan.items.empty()) {
        std::printf("%s: no %s to write\n", shown(listed).c_str(), plan.what.c_str());
        // A library that is simply empty is a success; one with nothing to write because of a
        // shortfall is not.
        return plan.shortfall.empty() ? 0 : 1;
    }
    const int files = static_cast<int>(plan.items.size());
    // For pictures the number of files is the number of pictures. A font always makes two files,
    // so its message gives the characters held instead.
    if (isPictureLibrary(choice.type))
        std::printf("%s: %d %s written to %s\n", shown(listed).c_str(), files, files == 1 ? "picture" : "pictures",
                    shown(folder).c_str());
    else
        std::printf("%s: %d characters written to %s\n", shown(listed).c_str(), plan.held,
                    shown(folder + baseNameOf(choice.listedName) + ".bdf").c_str());
    return plan.shortfall.empty() ? 0 : 1;
}

}  // namespace psgallery
