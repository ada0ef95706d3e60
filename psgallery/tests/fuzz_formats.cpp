// libFuzzer target for the picture and font formats: the input becomes a
// file of one of the six types (its first byte chooses), which is opened,
// counted and read the way the displays do, and whose glyphs are drawn.
#include <unistd.h>

#include <cstdint>
#include <string>

#include "pc/headless/headless.hpp"
#include "psgallery/formats/library_file.hpp"
#include "psgallery/formats/ps_font.hpp"
#include "psgallery/graphics/graphics.hpp"
#include "support.hpp"

// Writes each input to disk as a single file, byte 0 choosing the type and the rest becoming the
// contents, then opens it as a picture library or a font and draws what it yields. The directory
// and the screen set-up are static, made once and kept for later inputs. An empty input has no
// byte to choose by and ends at once.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace psgallery;
    static const std::string dir = testing::makeTempDir("fuzz");
    if (size == 0 || dir.empty()) return 0;
    static bool ready = false;
    if (!ready) {
        pc::headless::install();
        initGraphics();
        setVideoMode(4, 1);
        ready = true;
    }
    // Runs from 1 to 6: a first byte of 7 gives 1 + 7 % 6 = 2.
    const uint8_t type = static_cast<uint8_t>(1 + data[0] % 6);
    const std::string name = "F" + std::string(listedExtensions[type]);
    const std::string path = dir + name;
    unlink(path.c_str());
    unlink((dir + "F.DAT").c_str());
    unlink((dir + "F.PNM").c_str());
    unlink((dir + "F.SDR").c_str());
    testing::writeBytes(path, testing::Bytes(data + 1, data + size));
    if (type <= PMaster) {
        ImageLibrary library = openImageLibrary(dir, name, type);
        ScreenImage image = filledImage(88, 52, 0);
        // A header may claim far more pictures than the file holds; the cap of 64 keeps one input
        // quick.
        for (int32_t n = 1; n <= library.pictureCount && n <= 64; ++n) {
            readRecord(library.names, n);
            (void)captionOf(library.names.data());
            readRecord(library.pictures, n);
            expandBitmap(library.pictures.data(), image.rows.data(), bitmapBytes);
            putImage(44, 21, image, PutMode::InvertPut);
        }
        closeLibraryFile(library.names);
        closeLibraryFile(library.pictures);
    } else {
        const PsFont font = loadPsFont(path, type);
        for (int code = 32; code <= 126; ++code) {
            const Glyph glyph = glyphOf(font, code);
            if (glyph.width <= 1 || !glyph.inside) continue;
            // Rows are whole bytes, so the width is rounded up to a multiple of 8: 13 becomes 16.
            ScreenImage image{static_cast<int16_t>((glyph.width + 7) / 8 * 8), glyph.height, {}};
            // Each bit widens to a two-bit pixel, so the rows need twice the glyph's bytes.
            image.rows.resize(static_cast<size_t>(glyph.bytes) * 2);
            expandBitmap(font.glyphData.data() + glyph.position, image.rows.data(), glyph.bytes);
            putImage(4, 26, image, PutMode::XorPut);
        }
    }
    return 0;
}
