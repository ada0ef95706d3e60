// Long names cut to their field keep their start and end, joined by "~".
#include "verbomat/engine/cut_name.hpp"

#include <gtest/gtest.h>

namespace verbomat {
namespace {

TEST(CutName, KeepsStartAndEnd) {
    struct Case {
        std::string_view name;
        size_t cells;
        CellUnits units;
        std::string_view shown;
    };
    const Case cases[] = {
        {"short.txt", 14, CellUnits::Bytes, "short.txt"},
        {"exactly14chars", 14, CellUnits::Bytes, "exactly14chars"},
        {"changelog.Debian", 14, CellUnits::Bytes, "change~.Debian"},
        {"changelog.Debian.gz", 14, CellUnits::Bytes, "change~bian.gz"},
        {"holiday_2019.txt", 10, CellUnits::Bytes, "holi~9.txt"},
        {"holiday_2020.txt", 10, CellUnits::Bytes, "holi~0.txt"},
        {"README-without-an-extension", 10, CellUnits::Bytes, "READ~nsion"},
        {".a-long-dotfile-name", 10, CellUnits::Bytes, ".a-l~-name"},  // a leading dot is no extension
        {"a.very-long-extension", 10, CellUnits::Bytes, "a~xtension"},  // the start keeps one cell
        // A path keeps its last part whole where it can.
        {"/usr/share/common-licenses/Apache-2.0", 14, CellUnits::Bytes, "/us~Apache-2.0"},
        {"/usr/share/doc/changelog.Debian.gz", 24, CellUnits::Bytes, "/usr~changelog.Debian.gz"},
        {"./story.txt", 10, CellUnits::Bytes, "./st~y.txt"},
        {"/a-long-folder-name/", 10, CellUnits::Bytes, "/a-l~name/"},
        {"abc", 2, CellUnits::Bytes, "~c"},
        {"abc", 1, CellUnits::Bytes, "~"},
        {"abc", 0, CellUnits::Bytes, ""},
        // A character is one cell and is never split.
        {"été-à-la-plage.txt", 10, CellUnits::Utf8, "été-~e.txt"},
        {"été-à-la-plage.txt", 10, CellUnits::Bytes, "\xC3\xA9t\xC3~e.txt"},
        // A byte outside a well-formed sequence is a cell of its own.
        {"a\x80\x80\x80\x80\x80\x80\x80\x80\x80" "b.txt", 10, CellUnits::Utf8, "a\x80\x80\x80~b.txt"},
        {"\xE9t\xE9-\xE0-la-plage.txt", 10, CellUnits::Utf8, "\xE9t\xE9-~e.txt"},
    };
    for (const Case& c : cases) {
        const std::string shown = cutName(c.name, c.cells, c.units);
        EXPECT_EQ(shown, c.shown) << c.name << " in " << c.cells;
    }
}

}  // namespace
}  // namespace verbomat
