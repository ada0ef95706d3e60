#include "verbomat/engine/cut_name.hpp"

#include <algorithm>
#include <vector>

#include "pc/utf8.hpp"

namespace verbomat {

namespace {

// The byte offsets where the cells begin, and the length at the end.
std::vector<size_t> cellStarts(std::string_view text, CellUnits units) {
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size();) {
        starts.push_back(i);
        // A byte that is not part of a well-formed sequence takes a cell of its own.
        const pc::utf8::Decoded d = units == CellUnits::Utf8 ? pc::utf8::decode(text, i) : pc::utf8::Decoded{};
        i += d.status == pc::utf8::Status::Valid ? d.length : 1;
    }
    return starts;
}

}  // namespace

std::string cutName(std::string_view name, size_t cells, CellUnits units) {
    const std::vector<size_t> starts = cellStarts(name, units);
    const size_t count = starts.size();
    if (count <= cells) return std::string(name);
    if (cells == 0) return {};
    if (cells == 1) return "~";
    const size_t room = cells - 1;
    const auto cellsFrom = [&](size_t offset) {
        return static_cast<size_t>(std::count_if(starts.begin(), starts.end(), [&](size_t s) { return s >= offset; }));
    };
    // The end keeps at least the extension and half of the room, the whole
    // last part of a path where it fits, and the start at least one cell.
    const size_t slash = name.rfind('/', name.size() > 1 ? name.size() - 2 : 0);
    const size_t dot = name.rfind('.');
    size_t extension = 0;
    if (dot != std::string_view::npos && dot > 0 && (slash == std::string_view::npos || dot > slash + 1)) {
        extension = cellsFrom(dot);
    }
    size_t tail = std::max(extension, (room + 1) / 2);
    if (slash != std::string_view::npos) {
        const size_t lastPart = cellsFrom(slash + 1);
        if (lastPart < room) tail = std::max(tail, lastPart);
    }
    tail = std::min(tail, room - (room > 1 ? 1 : 0));
    const size_t head = room - tail;
    std::string out(name.substr(0, starts[head]));
    out += '~';
    out += name.substr(starts[count - tail]);
    return out;
}

}  // namespace verbomat
