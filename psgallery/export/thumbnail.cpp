/*
 * Draws the first pictures of a library, or the top of a character sheet, as one grey byte per PC
 * pixel, shrinks that canvas by area averaging and writes it as a PNG. Trouble travels as text in
 * the canvas's failure field, and the image may be scaled only while that text is empty. The
 * library has one record buffer, so a picture is painted before the next record is read. The
 * output file is opened last, when the finished pixels are in memory.
 */
#include "psgallery/export/thumbnail.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "pc/area_spans.hpp"
#include "pc/command_line.hpp"
#include "pc/dos.hpp"
#include "psgallery/export/export_library.hpp"
#include "psgallery/formats/ps_font.hpp"

namespace psgallery {

namespace {

namespace dos = pc::dos;

// The PC's pixel: 5 wide to 6 high on a 4:3 screen.
constexpr double pixelWidth = 5.0;
// Only the ratio to pixelWidth matters: scaledToFit divides by the longer side, so a common factor
// cancels out.
constexpr double pixelHeight = 6.0;
// A character set shows as much of its sheet as the PC's screen would.
constexpr int fontSampleHeight = 200;

std::string shown(const std::string& path) { return pc::escapeControls(path); }

// Nothing is clipped here, so the caller must size the image for the whole picture. The high bit
// is the leftmost pixel: x = 10 is byte 1 of its row, mask 0x80 >> 2 = 0x20.
void paintPicture(GreyImage& image, int left, int top, const PsBitmap& picture) {
    for (int y = 0; y < pictureHeight; ++y)
        for (int x = 0; x < pictureWidth; ++x) {
            const bool ink = (picture[static_cast<size_t>(y) * (pictureWidth / 8) + x / 8] & (0x80 >> (x % 8))) != 0;
            image.pixels[static_cast<size_t>(top + y) * image.width + left + x] = ink ? 0 : 0xFF;
        }
}

void libraryCanvas(const LibraryChoice& choice, ThumbnailCanvas& canvas) {
    OpenedPictures opened = openPictures(choice);
    canvas.failure = opened.failure;
    if (!canvas.failure.empty()) return;
    const int count = static_cast<int>(std::min<int32_t>(opened.held, thumbnailPictures));
    const int columns = std::min(count, thumbnailColumns);
    // Rounded up so that a part row gets its space: 4 pictures make (4 + 2) / 3 = 2 rows.
    const int rows = (count + thumbnailColumns - 1) / thumbnailColumns;
    GreyImage& image = canvas.image;
    // A cell is a picture and one gap, and the last gap closes the far edge: three columns are 3 *
    // 92 + 4 = 280 wide, two are 188.
    image.width = columns * (pictureWidth + thumbnailGap) + thumbnailGap;
    image.height = rows * (pictureHeight + thumbnailGap) + thumbnailGap;
    // The ground fills the gaps and also the cells left empty in the last row.
    image.pixels.assign(static_cast<size_t>(image.width) * image.height, thumbnailGround);
    for (int k = 0; k < count; ++k) {
        // Records count from 1, k from 0.
        readRecord(opened.library.pictures, k + 1);
        paintPicture(image, thumbnailGap + (k % thumbnailColumns) * (pictureWidth + thumbnailGap),
                     thumbnailGap + (k / thumbnailColumns) * (pictureHeight + thumbnailGap),
                     pictureOf(opened.library.pictures));
    }
    // Asked once after the loop, since readRecord keeps its first failure and lets the loop go on.
    // With a failure set, whatever was painted is not used.
    canvas.failure = readFailure(opened.library);
    if (canvas.failure.empty() && count == 0)
        canvas.failure = shown(opened.library.pictures.path) + ": holds no pictures";
    closeLibraryFile(opened.library.names);
    closeLibraryFile(opened.library.pictures);
}

void fontCanvas(const LibraryChoice& choice, ThumbnailCanvas& canvas) {
    const LoadedFont loaded = loadFont(choice);
    // Provisional: a font that did load may still carry a shortfall, and this text is dropped
    // below once the sheet proves to have ink.
    canvas.failure = !loaded.failure.empty() ? loaded.failure : loaded.shortfall;
    if (!loaded.loaded) return;
    const InkBitmap sheet = characterSheet(loaded.font);
    if (std::all_of(sheet.rows.begin(), sheet.rows.end(), [](uint8_t byte) { return byte == 0; })) {
        canvas.failure = shown(loaded.path) + ": holds no characters";
        return;
    }
    canvas.failure.clear();
    GreyImage& image = canvas.image;
    image.width = sheet.width;
    // A taller sheet is cut at the bottom; a shorter one keeps its own height.
    image.height = std::min(sheet.height, fontSampleHeight);
    image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0xFF);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (sheet.rows[static_cast<size_t>(y) * sheet.rowBytes() + x / 8] & (0x80 >> (x % 8)))
                image.pixels[static_cast<size_t>(y) * image.width + x] = 0;
}

}  // namespace

ThumbnailCanvas thumbnailCanvas(const LibraryChoice& choice) {
    ThumbnailCanvas canvas;
    if (isPictureLibrary(choice.type)) libraryCanvas(choice, canvas);
    else if (isCharacterSet(choice.type)) fontCanvas(choice, canvas);
    else canvas.failure = shown(choice.path) + ": not a PS library or font";
    return canvas;
}

// Both canvas sides and size must be at least 1. A full grid of 280 by 172 counts as 1400 by 1032
// after the pixel shape, so size 128 gives 128 by 94.
GreyImage scaledToFit(const GreyImage& canvas, int size) {
    const double shownWidth = canvas.width * pixelWidth;
    const double shownHeight = canvas.height * pixelHeight;
    const double scale = size / std::max(shownWidth, shownHeight);
    GreyImage out;
    // The lower bound keeps a very flat or narrow canvas from rounding to no pixels at all.
    out.width = std::clamp(static_cast<int>(std::lround(shownWidth * scale)), 1, size);
    out.height = std::clamp(static_cast<int>(std::lround(shownHeight * scale)), 1, size);
    out.pixels.resize(static_cast<size_t>(out.width) * out.height);
    // A span names the first source pixel and the weights from there on. The sums below are not
    // divided, so the weights of a span have to add up to 1.
    const std::vector<pc::AreaSpan> across = pc::areaSpans(canvas.width, out.width);
    const std::vector<pc::AreaSpan> down = pc::areaSpans(canvas.height, out.height);
    // Columns first, into rows of doubles, then rows.
    std::vector<double> narrowed(static_cast<size_t>(out.width) * canvas.height);
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const pc::AreaSpan& span = across[static_cast<size_t>(x)];
            double sum = 0;
            for (size_t i = 0; i < span.weights.size(); ++i)
                sum += span.weights[i] * canvas.pixels[static_cast<size_t>(y) * canvas.width + span.first + i];
            narrowed[static_cast<size_t>(y) * out.width + x] = sum;
        }
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const pc::AreaSpan& span = down[static_cast<size_t>(y)];
            double sum = 0;
            for (size_t i = 0; i < span.weights.size(); ++i)
                sum += span.weights[i] * narrowed[(span.first + i) * static_cast<size_t>(out.width) + x];
            // Rounding happens only here, after both passes. The clamp keeps a sum that rounds to
            // 256 from wrapping to 0 in the byte.
            out.pixels[static_cast<size_t>(y) * out.width + x] =
                static_cast<uint8_t>(std::clamp<long>(std::lround(sum), 0, 255));
        }
    return out;
}

int writeThumbnail(const LibraryChoice& choice, const std::string& outPath, int size) {
    const ThumbnailCanvas canvas = thumbnailCanvas(choice);
    // Leaving before openTarget means that a library that cannot be shown leaves an existing file
    // at outPath untouched.
    if (!canvas.failure.empty()) {
        std::fprintf(stderr, "psgallery: %s\n", canvas.failure.c_str());
        return 1;
    }
    const GreyImage thumbnail = scaledToFit(canvas.image, std::clamp(size, 1, maxThumbnailSize));
    const std::string path = dos::normalisePath(outPath, dos::currentDirectory());
    TargetFile target;
    // This value stands when openTarget fails, so that case shares the message below.
    TargetResult result = TargetResult::Failed;
    if (openTarget(target, path)) {
        writeGreyPng(target, thumbnail);
        // A file manager names a fresh file, or one it means to replace.
        result = finishTarget(target, true);
    }
    if (result != TargetResult::Written) {
        std::fprintf(stderr, "psgallery: %s: %s\n", shown(outPath).c_str(), reasonOf(target.errorCode, path).c_str());
        return 1;
    }
    return 0;
}

}  // namespace psgallery
