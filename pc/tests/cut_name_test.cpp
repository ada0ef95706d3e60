// Long names cut to their field keep their start and end, joined by "~";
// the names of one list never look alike.
#include "pc/cut_name.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace pc {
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
        {".a-long-dotfile-name", 10, CellUnits::Bytes, ".a-l~-name"},   // a leading dot is no extension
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
        {"a\x80\x80\x80\x80\x80\x80\x80\x80\x80"
         "b.txt",
         10, CellUnits::Utf8, "a\x80\x80\x80~b.txt"},
        {"\xE9t\xE9-\xE0-la-plage.txt", 10, CellUnits::Utf8, "\xE9t\xE9-~e.txt"},
    };
    for (const Case& c : cases) {
        const std::string shown = cutName(c.name, c.cells, c.units);
        EXPECT_EQ(shown, c.shown) << c.name << " in " << c.cells;
    }
}

// The cells a shown name takes.
size_t cellCount(const std::string& text, CellUnits units) {
    if (units == CellUnits::Bytes) return text.size();
    size_t n = 0;
    for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

TEST(CutNames, NamesOfOneListNeverLookAlike) {
    struct Case {
        std::vector<std::string> names;
        size_t cells;
        CellUnits units;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        // Apart on their own: each cut as cutName cuts it.
        {{"holiday_2019.txt", "holiday_2020.txt", "short.txt"},
         10,
         CellUnits::Bytes,
         {"holi~9.txt", "holi~0.txt", "short.txt"}},
        // Alike: the end grows to the first character where they differ ...
        {{"report-2024-01.txt", "report-2025-01.txt", "report-2025-02.txt"},
         14,
         CellUnits::Bytes,
         {"repor~4-01.txt", "repor~5-01.txt", "report~-02.txt"}},
        // ... or the start, where the end would have to grow further.
        {{"photo-001-a-very-long-name.txt", "photo-002-a-very-long-name.txt"},
         14,
         CellUnits::Bytes,
         {"photo-001~.txt", "photo-002~.txt"}},
        // Neither reaches the difference: a piece of the middle between two "~".
        {{"changelog-version-1-final-draft.txt", "changelog-version-2-final-draft.txt"},
         14,
         CellUnits::Bytes,
         {"ch~sion-1~.txt", "ch~sion-2~.txt"}},
        // Characters count as cells, whole.
        {{"été-2024-à-la-plage.txt", "été-2025-à-la-plage.txt"},
         14,
         CellUnits::Utf8,
         {"été-2024~e.txt", "été-2025~e.txt"}},
        // The same text twice (one base name of two kinds) may look the same.
        {{"a-very-long-name", "a-very-long-name"}, 11, CellUnits::Bytes, {"a-ver~-name", "a-ver~-name"}},
        {{"abc", "abd"}, 2, CellUnits::Bytes, {"~c", "~d"}},
    };
    for (const Case& c : cases) EXPECT_EQ(cutNames(c.names, c.cells, c.units), c.shown) << c.names.front();
}

// Lists made to collide: dated logs, numbered drafts, names that differ in
// one character anywhere, in every field width the programs use and more.
TEST(CutNames, CrowdedListsStayDistinctAndFit) {
    std::vector<std::vector<std::string>> lists(3);
    for (int year = 2019; year <= 2026; ++year)
        for (int month = 1; month <= 12; ++month)
            lists[0].push_back("changelog-" + std::to_string(year) + "-" + (month < 10 ? "0" : "") +
                               std::to_string(month) + "-final.txt.gz");
    const std::string base = "a-rather-long-file-name-for-a-test";
    for (size_t at = 0; at < base.size(); ++at)
        for (const char c : {'X', 'Y'}) {
            std::string name = base;
            name[at] = c;
            lists[1].push_back(name + ".txt");
        }
    for (int n = 0; n < 120; ++n) lists[2].push_back("draft-" + std::to_string(n) + "-of-the-annual-report.txt");
    for (const auto& names : lists) {
        const std::set<std::string> texts(names.begin(), names.end());
        for (const size_t cells : {10, 11, 13, 14, 20, 24}) {
            const std::vector<std::string> shown = cutNames(names, cells);
            const std::set<std::string> distinct(shown.begin(), shown.end());
            EXPECT_EQ(distinct.size(), texts.size()) << names.front() << " in " << cells;
            for (const std::string& s : shown) EXPECT_LE(cellCount(s, CellUnits::Bytes), cells) << s;
        }
    }
}

}  // namespace
}  // namespace pc
