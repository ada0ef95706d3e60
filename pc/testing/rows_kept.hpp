// A screen at 80x25 and what a terminal of 24 rows shows of it: the same
// scene is run at both sizes, the 24-row picture is compared with its
// golden, and every row of the 25 that holds text must be among the 24.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pc/headless/headless.hpp"
#include "pc/pc.hpp"
#include "pc/testing/screen_golden.hpp"

namespace pc::testing {

struct ShownRow {
    std::string text;
    std::string attributes;
    bool operator==(const ShownRow&) const = default;
};

// The rows the headless terminal shows now.
inline std::vector<ShownRow> shownRows() {
    std::vector<ShownRow> rows;
    for (int row = 0; row < pc::textRows; ++row) {
        ShownRow r{pc::headless::rowText(row), pc::headless::rowAttributes(row)};
        if (r.text.empty()) break;
        rows.push_back(r);
    }
    return rows;
}

// A row of 80 identical cells holds no text: its glyph and its attribute
// pair repeat throughout.
inline bool holdsText(const ShownRow& row) {
    auto repeats = [](const std::string& s) {
        if (s.size() % pc::textColumns != 0) return false;
        const size_t unit = s.size() / pc::textColumns;
        for (size_t i = unit; i < s.size(); ++i)
            if (s[i] != s[i % unit]) return false;
        return true;
    };
    return !(repeats(row.text) && repeats(row.attributes));
}

// The rows of `full` that hold text and are not found, in their order,
// among `shown`.
inline std::vector<ShownRow> rowsMissing(const std::vector<ShownRow>& full, const std::vector<ShownRow>& shown) {
    std::vector<ShownRow> missing;
    size_t at = 0;
    for (const ShownRow& row : full) {
        if (!holdsText(row)) continue;
        size_t found = at;
        while (found < shown.size() && !(shown[found] == row)) ++found;
        if (found == shown.size()) {
            missing.push_back(row);
        } else {
            at = found + 1;
        }
    }
    return missing;
}

// Runs the scene (set up by `prepare`, which installs the headless
// backend, then `program` until the script runs dry) at 25 rows and at 24,
// compares the 24-row picture with the golden and returns the rows of the
// 25 that it lacks.
inline std::vector<ShownRow> runAt24(const std::string& goldenDir, const std::string& golden,
                                     const std::function<void()>& prepare, const std::function<void()>& program) {
    prepare();
    pc::headless::RunResult r = pc::headless::run(program);
    EXPECT_TRUE(r.scriptRanDry) << golden << " at 25 rows: " << r.failure;
    const std::vector<ShownRow> full = shownRows();
    prepare();
    pc::headless::showRows(pc::textRows - 1);
    r = pc::headless::run(program);
    EXPECT_TRUE(r.scriptRanDry) << golden << " at 24 rows: " << r.failure;
    const std::vector<ShownRow> shown = shownRows();
    EXPECT_EQ(shown.size(), static_cast<size_t>(pc::textRows - 1)) << golden;
    expectScreenGolden(goldenDir, golden);
    return rowsMissing(full, shown);
}

// The same where every row of the 25 must show.
inline void expectAllTextAt24(const std::string& goldenDir, const std::string& golden,
                              const std::function<void()>& prepare, const std::function<void()>& program) {
    const std::vector<ShownRow> missing = runAt24(goldenDir, golden, prepare, program);
    for (const ShownRow& row : missing) ADD_FAILURE() << golden << ": row left out at 24 rows: " << row.text;
}

}  // namespace pc::testing
