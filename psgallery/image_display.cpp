// Nine pictures a page in a 3 x 3 grid, paged by single pictures.
#include <algorithm>
#include <string>

#include "pc/cp437.hpp"
#include "pc/keys.hpp"
#include "pc/pc.hpp"
#include "psgallery/displays.hpp"
#include "psgallery/formats/library_file.hpp"
#include "psgallery/graphics/graphics.hpp"
#include "psgallery/key_input.hpp"

namespace psgallery {

namespace {

// image is one buffer used again for each cell. firstPicture is where the page should be and
// shownFirst where it is; the page is drawn when they differ.
struct ImageDisplay {
    ImageLibrary library;
    int32_t firstPicture = 1;
    int32_t shownFirst = 0;  // top-left picture of the page on the screen; 0 none yet
    ScreenImage image;
};

// Cells count along the rows: k = 4, the middle one, has its picture at x = 44 + 92 = 136 and y =
// 21 + 63 = 84.
int cellX(int k) { return 44 + 92 * (k % 3); }
int cellY(int k) { return 21 + 63 * (k / 3); }

void buildScreen(ImageDisplay& d, const std::string& directory, std::string_view listedName, PsFileType type) {
    clearScreen();
    setTextColours(2, 3);
    drawShadowBox(0, 0, 37, 135, 0, 2, 3);
    writeDown(4, 3, "Brightleaf's");
    writeDown(24, 3, "PS Image Display");
    setTextColours(0, 2);
    drawShadowBox(43, 0, 319, 11, 0, 2, 2);
    drawTextAt(44, 1, shownBaseName(listedName, shownNameWidth) + ": ");
    // Opened between two pieces of the title line: the count can't be known earlier, and it is
    // written on from where the name ended.
    d.library = openImageLibrary(directory, listedName, type);
    writeText(" " + std::to_string(d.library.pictureCount) + " images");
    setTextColours(3, 2);
    drawShadowBox(2, 138, 38, 199, 0, 2, 2);
    setTextColours(0, 2);
    drawTextAt(4, 139, "KEYS");
    setTextColours(3, 2);
    drawTextAt(4, 148, "\x18\x19\x1B\x1A");
    drawTextAt(4, 156, "Home");
    drawTextAt(8, 164, "End");
    drawTextAt(4, 172, "PgUp");
    drawTextAt(4, 180, "PgDn");
    drawTextAt(8, 189, "ESC");
    setTextColours(3, 2);
    d.firstPicture = 1;
    d.shownFirst = 0;
    // An Esc left over from before would otherwise end the display loop before its first page.
    keyInput.lastKey = 0;
}

void drawPage(ImageDisplay& d) {
    for (int k = 0; k < 9; ++k) {
        const int x = cellX(k);
        const int y = cellY(k);
        const int32_t n = d.firstPicture + k;
        if (n <= d.library.pictureCount) {
            drawShadowBox(x, y - 8, x + 89, y + 53, 0, 3, 3);
            // Pictures and names share the record number n, so a caption belongs to its picture
            // only while both reads use the same one.
            readRecord(d.library.names, n);
            const std::string caption = captionOf(d.library.names.data());
            readRecord(d.library.pictures, n);
            expandBitmap(pictureOf(d.library.pictures).data(), d.image.rows.data(), bitmapBytes);
            drawTextAt(x, y - 8, fitted(caption, 11));
            // Set bits were widened to 3 and are inverted here, so they appear in colour 0 on a
            // background of 3.
            putImage(x, y, d.image, PutMode::InvertPut);
        } else {
            // Cells past the last picture are blanked, or the previous page's pictures would stay
            // in them.
            drawBox(x, y - 8, x + 98, y + 54, 0, true);
        }
    }
}

// The new top-left picture for a key; with nine pictures or fewer none moves.
int32_t movedFirst(int32_t first, int32_t count, uint16_t key) {
    if (count <= 9) return first;
    switch (key) {
    case pc::key::PgUp: first -= 9; break;
    case pc::key::PgDn: first += 9; break;
    case pc::key::Up: first -= 3; break;
    case pc::key::Down: first += 3; break;
    case pc::key::Left: first -= 1; break;
    case pc::key::Right: first += 1; break;
    case pc::key::Home: first = 1; break;
    default: break;
    }
    if (first < 1) first = 1;
    // Keeps the last page full: with 20 pictures End gives 12, showing 12 to 20. PgDn from 6 gives
    // 15, which is within the count and stays, leaving three cells empty.
    if (key == pc::key::End || first > count) {
        first = count - 8;
        if (first < 1) first = 1;
    }
    return first;
}

}  // namespace

std::string shownBaseName(std::string_view listedName, size_t width) {
    return cutName(pc::cp437::textFromUtf8(baseNameOf(listedName)), width);
}

void showImageLibrary(const std::string& directory, std::string_view listedName, PsFileType type) {
    ImageDisplay d;
    // Both files are closed however the display is left.
    struct Closer {
        // closer is declared after d and so destroyed before it, while the library it refers to
        // still exists.
        ImageLibrary& library;
        ~Closer() {
            closeLibraryFile(library.names);
            closeLibraryFile(library.pictures);
        }
    } closer{d.library};
    // Must come before the first drawPage, which widens bitmaps into these rows without checking
    // their size.
    d.image = filledImage(pictureWidth, pictureHeight, 0);
    buildScreen(d, directory, listedName, type);
    while (keyInput.lastKey != pc::key::Esc) {
        // The page is drawn when it moved, never again for a key that did
        // not move it.
        if (d.shownFirst != d.firstPicture) drawPage(d);
        d.shownFirst = d.firstPicture;
        waitForKey();
        const int32_t before = d.firstPicture;
        d.firstPicture = movedFirst(d.firstPicture, d.library.pictureCount, keyInput.lastKey);
        // Tested before the tone, so leaving is silent; other keys that move nothing sound it.
        if (keyInput.lastKey == pc::key::Esc) break;
        if (d.firstPicture == before) pc::tone(700, 100);
    }
}

}  // namespace psgallery
