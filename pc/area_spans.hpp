// Scaling a row of cells onto a grid of another size by area: how much of
// each source cell along one axis each grid point covers. Both the CGA
// screen reduced to a terminal's sub-cells and psgallery's thumbnails use it.
#pragma once

#include <algorithm>
#include <vector>

namespace pc {

// The first source cell a grid point overlaps and the share of the point
// each overlapped cell covers (the shares add up to 1).
struct AreaSpan {
    int first = 0;
    std::vector<double> weights;
};

inline std::vector<AreaSpan> areaSpans(int source, int grid) {
    std::vector<AreaSpan> spans(static_cast<size_t>(grid));
    const double step = static_cast<double>(source) / grid;
    for (int g = 0; g < grid; ++g) {
        const double from = g * step;
        const double to = (g + 1) * step;
        AreaSpan& span = spans[static_cast<size_t>(g)];
        span.first = static_cast<int>(from);
        for (int p = span.first; p < source && p < to; ++p)
            span.weights.push_back((std::min(to, p + 1.0) - std::max(from, static_cast<double>(p))) / step);
    }
    return spans;
}

}  // namespace pc
