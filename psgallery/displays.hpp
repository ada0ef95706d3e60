// The two displays the browser opens: a picture library nine pictures a
// page, and a character set as running text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "psgallery/formats/library_file.hpp"

namespace psgallery {

// The name shown for a listed file: its base name, cut to the width the
// screens give it.
std::string shownBaseName(std::string_view listedName, size_t width);

void showImageLibrary(const std::string& directory, std::string_view listedName, PsFileType type);
void showPsFont(const std::string& directory, std::string_view listedName, PsFileType type);

}  // namespace psgallery
