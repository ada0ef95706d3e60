// The two displays the browser opens: a picture library nine pictures a
// page, and a character set as running text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/cut_name.hpp"
#include "psgallery/formats/library_file.hpp"

namespace psgallery {

// Room for a base name in the file column, the picture page's header and
// the character-set page's title.
constexpr size_t shownNameWidth = 11;
// A name from the disk (CP437) cut to width keeping its start and its end
// joined by "~", as every program cuts names.
using pc::cutName;
// The base name of a listed file in CP437, cut to width.
std::string shownBaseName(std::string_view listedName, size_t width);

void showImageLibrary(const std::string& directory, std::string_view listedName, PsFileType type);
void showPsFont(const std::string& directory, std::string_view listedName, PsFileType type);

}  // namespace psgallery
