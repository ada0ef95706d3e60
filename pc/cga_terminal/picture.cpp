#include "pc/cga_terminal/picture.hpp"

namespace pc::cga_terminal {

Picture pictureOfScreen() {
    Picture picture;
    const CgaScreen& cga = cgaScreen();
    if (cga.videoMode != 4 && cga.videoMode != 5) return picture;
    for (int i = 0; i < 4; ++i) picture.colours[i] = static_cast<uint8_t>(cga.palette[i] & 15);
    for (int y = 0; y < cgaHeight; ++y) {
        const uint8_t* row = &cga.memory[cgaRowStart(y)];
        uint8_t* out = &picture.pixels[static_cast<size_t>(y) * cgaWidth];
        for (int x = 0; x < cgaWidth; ++x) out[x] = static_cast<uint8_t>((row[x / 4] >> (6 - 2 * (x % 4))) & 3);
    }
    return picture;
}

double cellAspect(const TerminalGeometry& geometry) {
    if (geometry.cellWidth <= 0 || geometry.cellHeight <= 0) return 2.0;
    return static_cast<double>(geometry.cellHeight) / geometry.cellWidth;
}

std::vector<uint8_t> scaledPixels(const Picture& picture, int width, int height) {
    std::vector<uint8_t> out(static_cast<size_t>(width) * static_cast<size_t>(height));
    std::vector<int> sourceX(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) sourceX[static_cast<size_t>(x)] = x * cgaWidth / width;
    for (int y = 0; y < height; ++y) {
        const int sy = y * cgaHeight / height;
        uint8_t* row = &out[static_cast<size_t>(y) * static_cast<size_t>(width)];
        for (int x = 0; x < width; ++x) row[x] = picture.at(sourceX[static_cast<size_t>(x)], sy);
    }
    return out;
}

}  // namespace pc::cga_terminal
