#include "pc/cga_terminal/picture.hpp"

#include "pc/area_spans.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace pc::cga_terminal {

namespace {

// The 16 colours' brightness, 0..255 (ITU-R 601 weights).
int brightness(uint8_t pcColour) {
    const uint32_t rgb = pcPaletteRgb[pcColour & 15];
    return static_cast<int>((299 * (rgb >> 16) + 587 * ((rgb >> 8) & 0xFF) + 114 * (rgb & 0xFF)) / 1000);
}

}  // namespace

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

Picture twoLevelPicture(const Picture& picture) {
    // Neighbouring pixels by their pair of values, and pixels by value.
    std::array<std::array<int64_t, 4>, 4> pairs{};
    std::array<int64_t, 4> counts{};
    for (int y = 0; y < cgaHeight; ++y)
        for (int x = 0; x < cgaWidth; ++x) {
            const uint8_t v = picture.at(x, y);
            ++counts[v];
            if (x + 1 < cgaWidth) ++pairs[v][picture.at(x + 1, y)];
            if (y + 1 < cgaHeight) ++pairs[v][picture.at(x, y + 1)];
        }
    // Every split of the four values into off and on: the edges it keeps,
    // and how well on and off follow the colours' brightness.
    int best = 0;
    int64_t bestEdges = -1;
    int64_t bestAgreement = 0;
    for (int on = 1; on < 15; ++on) {
        int64_t edges = 0;
        int64_t agreement = 0;
        for (int a = 0; a < 4; ++a) {
            const bool lit = ((on >> a) & 1) != 0;
            const int light = brightness(picture.colours[static_cast<size_t>(a)]);
            agreement += counts[static_cast<size_t>(a)] * (lit ? light : 255 - light);
            for (int b = 0; b < 4; ++b)
                if (lit != (((on >> b) & 1) != 0) &&
                    picture.colours[static_cast<size_t>(a)] != picture.colours[static_cast<size_t>(b)])
                    edges += pairs[static_cast<size_t>(a)][static_cast<size_t>(b)];
        }
        if (edges > bestEdges || (edges == bestEdges && agreement > bestAgreement)) {
            best = on;
            bestEdges = edges;
            bestAgreement = agreement;
        }
    }
    // A picture of one colour has nothing to keep apart.
    if (bestEdges == 0) best = 0;
    Picture out;
    out.colours = {0, 7, 0, 7};
    for (size_t i = 0; i < out.pixels.size(); ++i)
        out.pixels[i] = static_cast<uint8_t>((best >> picture.pixels[i]) & 1);
    return out;
}

double cellAspect(const TerminalGeometry& geometry) {
    if (geometry.cellWidth <= 0 || geometry.cellHeight <= 0) return 2.0;
    return static_cast<double>(geometry.cellHeight) / geometry.cellWidth;
}

std::vector<uint8_t> reducedPixels(const Picture& picture, int width, int height) {
    const auto w = static_cast<size_t>(std::max(width, 0));
    const auto h = static_cast<size_t>(std::max(height, 0));
    std::vector<uint8_t> out(w * h);
    if (w == 0 || h == 0) return out;
    if (width >= cgaWidth && height >= cgaHeight) {
        std::vector<int> sourceX(w);
        for (size_t x = 0; x < w; ++x) sourceX[x] = static_cast<int>(x) * cgaWidth / width;
        for (size_t y = 0; y < h; ++y) {
            const int sy = static_cast<int>(y) * cgaHeight / height;
            for (size_t x = 0; x < w; ++x) out[y * w + x] = picture.at(sourceX[x], sy);
        }
        return out;
    }
    // The share of each value in each grid point.
    const std::vector<AreaSpan> across = areaSpans(cgaWidth, width);
    const std::vector<AreaSpan> down = areaSpans(cgaHeight, height);
    std::vector<std::array<float, 4>> share(w * h);
    for (size_t gy = 0; gy < h; ++gy) {
        const AreaSpan& sy = down[gy];
        for (size_t gx = 0; gx < w; ++gx) {
            const AreaSpan& sx = across[gx];
            std::array<float, 4>& s = share[gy * w + gx];
            for (size_t j = 0; j < sy.weights.size(); ++j)
                for (size_t i = 0; i < sx.weights.size(); ++i)
                    s[picture.at(sx.first + static_cast<int>(i), sy.first + static_cast<int>(j))] +=
                        static_cast<float>(sx.weights[i] * sy.weights[j]);
        }
    }
    // A one-pixel line through a point covers 1 / (pixels per point) of it;
    // three quarters of that keeps a line cut by the grid in one point of
    // the two, without making the text bold (half a share makes it so).
    const double pixelsPerPoint =
        std::max(static_cast<double>(cgaWidth) / width, static_cast<double>(cgaHeight) / height);
    const auto threshold = static_cast<float>(std::min(0.5, 0.75 / pixelsPerPoint));
    // The shares summed over the 5 x 5 points around each, by a table of sums.
    std::vector<std::array<float, 4>> sums((w + 1) * (h + 1));
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x)
            for (size_t v = 0; v < 4; ++v)
                sums[(y + 1) * (w + 1) + x + 1][v] = share[y * w + x][v] + sums[y * (w + 1) + x + 1][v] +
                                                     sums[(y + 1) * (w + 1) + x][v] - sums[y * (w + 1) + x][v];
    // A line the grid cuts in two, each part below the threshold, shows in
    // the point that has the larger part.
    auto withNeighbour = [&](size_t x, size_t y, size_t v) {
        const float here = share[y * w + x][v];
        if (here <= 0.0f) return false;
        const std::pair<size_t, size_t> around[] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
        for (const auto& [nx, ny] : around) {
            if (nx >= w || ny >= h) continue;  // off the grid (wrapped below 0 too)
            const float there = share[ny * w + nx][v];
            const bool larger = here > there || (here == there && (ny > y || nx > x));
            if (larger && here + there >= threshold) return true;
        }
        return false;
    };
    constexpr size_t radius = 2;
    for (size_t y = 0; y < h; ++y) {
        const size_t top = y >= radius ? y - radius : 0;
        const size_t bottom = std::min(h, y + radius + 1);
        for (size_t x = 0; x < w; ++x) {
            const size_t left = x >= radius ? x - radius : 0;
            const size_t right = std::min(w, x + radius + 1);
            const std::array<float, 4>& s = share[y * w + x];
            std::array<float, 4> around{};
            for (size_t v = 0; v < 4; ++v)
                around[v] = sums[bottom * (w + 1) + right][v] - sums[top * (w + 1) + right][v] -
                            sums[bottom * (w + 1) + left][v] + sums[top * (w + 1) + left][v];
            size_t own = 0;
            for (size_t v = 1; v < 4; ++v)
                if (s[v] > s[own]) own = v;
            size_t shown = own;
            for (size_t v = 0; v < 4; ++v)
                if (around[v] < around[shown] && (s[v] >= threshold || withNeighbour(x, y, v))) shown = v;
            out[y * w + x] = static_cast<uint8_t>(shown);
        }
    }
    return out;
}

}  // namespace pc::cga_terminal
