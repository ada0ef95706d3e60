/*
 * Builds picture libraries and character sets as byte vectors, and writes them to disk when asked.
 * Pictures and captions depend on their number alone, so a test can compute again what a record
 * should hold. Bitmaps and names both run from 1 to count, which keeps their records in step.
 * Apart from that, a forked child runs checks without root's rights.
 */
#include "support.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "psgallery/graphics/font8x8.hpp"

namespace psgallery::testing {

void writeBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes picture(int n) {
    Bytes bits(572, 0);
    // Rows are 11 bytes, leftmost pixel in the high bit: (87, 51) sets bit 0x01 of byte 571, the
    // last one.
    auto ink = [&](int x, int y) { bits[y * 11 + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8)); };
    for (int x = 0; x < 88; ++x) {
        ink(x, 0);
        ink(x, 51);
    }
    for (int y = 0; y < 52; ++y) {
        ink(0, y);
        ink(87, y);
    }
    // The bar repeats every 10 pictures and the diagonal's shift every 7, so numbers 70 apart give
    // the same bitmap.
    const int bar = 8 * (n % 10) + 4;
    for (int y = 6; y < 14; ++y)
        for (int x = 4; x < 4 + bar && x < 84; ++x) ink(x, y);
    for (int i = 0; i < 30; ++i) ink(20 + i + n % 7, 18 + i);
    return bits;
}

Bytes nameRecord(const std::string& caption) {
    Bytes record(16, ' ');
    for (size_t i = 0; i < caption.size() && i < 16; ++i) record[i] = static_cast<uint8_t>(caption[i]);
    return record;
}

Bytes nameFile(int count) {
    Bytes out;
    for (int n = 1; n <= count; ++n) {
        const Bytes record = nameRecord("PICTURE " + std::to_string(n));
        out.insert(out.end(), record.begin(), record.end());
    }
    return out;
}

Bytes pictureRecords(int count, int recordSize, int bitmapAt) {
    Bytes out;
    for (int n = 1; n <= count; ++n) {
        // recordSize must be at least bitmapAt + 572, or the copy runs past the record.
        Bytes record(recordSize, 0xEE);
        const Bytes bits = picture(n);
        std::copy(bits.begin(), bits.end(), record.begin() + bitmapAt);
        out.insert(out.end(), record.begin(), record.end());
    }
    return out;
}

Bytes libraryHeader(uint16_t count) {
    Bytes header{0x12, 0x34, 0, 1, 0, 0, 0, 0, 0, 0};
    header[8] = static_cast<uint8_t>(count & 0xFF);
    header[9] = static_cast<uint8_t>(count >> 8);
    return header;
}

// The names are joined as they stand, so dir must end with a slash.
void writeOldPs(const std::string& dir, const std::string& base, int count) {
    writeBytes(dir + base + ".DAT", pictureRecords(count, 572, 0));
    writeBytes(dir + base + ".NAM", nameFile(count));
}

Bytes fontFile(PsFileType type, int width, int height, uint8_t b1, uint8_t b2) {
    Bytes header(384, 0);
    Bytes bitmaps;
    const int rowBytes = (width + 7) / 8;
    constexpr int firstOffset = 1000;
    for (int c = 32; c <= 126; ++c) {
        const int i = c - 32;
        header[4 + i] = static_cast<uint8_t>(width);
        header[99 + i] = static_cast<uint8_t>(height);
        // The blank shares the exclamation mark's offset; it is never drawn.
        const int offset = firstOffset + (c == 32 ? 0 : static_cast<int>(bitmaps.size()));
        // Offsets count from 1000 at the first bitmap, low byte first: at 16 x 16 a glyph takes 32
        // bytes, so character 34 gets 1032, stored as 08 04.
        header[194 + 2 * i] = static_cast<uint8_t>(offset & 0xFF);
        header[195 + 2 * i] = static_cast<uint8_t>(offset >> 8);
        if (c == 32) continue;
        const uint8_t* glyph = font8x8.data() + (c - 1) * 8;
        for (int y = 0; y < height; ++y) {
            Bytes row(rowBytes, 0);
            for (int x = 0; x < width; ++x)
                if (glyph[y * 8 / height] & (0x80 >> (x * 8 / width)))
                    row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            bitmaps.insert(bitmaps.end(), row.begin(), row.end());
        }
    }
    Bytes file = header;
    if (type == PsFileType::NewPsFont) {
        // The block moves the bitmaps back in the file but leaves their stored offsets unchanged.
        Bytes block(217 + b1 * b2, 0);
        block[206] = b1;
        block[207] = b2;
        file.insert(file.end(), block.begin(), block.end());
    }
    file.insert(file.end(), bitmaps.begin(), bitmaps.end());
    return file;
}

bool asUnprivileged(const std::function<bool()>& check) {
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        constexpr uid_t nobody = 65534;
        // The group goes first, since after setuid the process may no longer change it.
        if (geteuid() == 0 && (setgid(nobody) != 0 || setuid(nobody) != 0)) _exit(2);
        // _exit skips the exit handlers and stdio buffers copied from the parent, which would
        // otherwise run or print twice.
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return false;
    // A child killed by a signal counts as a failed check.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace psgallery::testing
