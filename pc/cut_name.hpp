// Names longer than the field they are shown in: the start and the end (with
// the extension) are kept, joined by "~". In a list, the cut of names that
// would look alike moves until each shows where it differs from the others.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// What one cell of the field holds: a byte (CP437 text), or a character of
// UTF-8 text (a byte that is not part of a well-formed sequence is one cell).
enum class CellUnits : bool { Bytes, Utf8 };

// The name as it fits in the cells: whole when it fits, else its start, "~"
// and its end. A cell is never split.
std::string cutName(std::string_view name, size_t cells, CellUnits units = CellUnits::Bytes);

// The names of one list, each cut to the cells, so that no two look alike
// unless their texts are the same. A name is cut as cutName cuts it while
// that keeps it apart; where two would look alike, the one "~" moves to
// show more of the end (or of the start) up to the first character where
// they differ, and where that lies too deep in the middle for one "~", a
// piece of the middle is shown between two.
std::vector<std::string> cutNames(std::span<const std::string> names, size_t cells, CellUnits units = CellUnits::Bytes);

}  // namespace pc
