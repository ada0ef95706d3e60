// Names longer than the field they are shown in: the start and the end (with
// the extension) are kept, joined by "~", so that two long names that share
// a start still look different.
#pragma once

#include <string>
#include <string_view>

namespace verbomat {

enum class CellUnits : bool { Bytes, Utf8 };

// The name as it fits in the cells: whole when it fits, else its start, "~"
// and its end. With Utf8 a character is one cell and never split; with Bytes
// (CP437 text) each byte is one cell.
std::string cutName(std::string_view name, size_t cells, CellUnits units = CellUnits::Bytes);

}  // namespace verbomat
