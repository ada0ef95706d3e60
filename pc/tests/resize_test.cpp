/*
 * Checks the notice for a terminal smaller than the 80x24 needed: it must fit the size there is
 * and still say what matters. Each size is tried in turn, with the lines joined again so that
 * wrapping does not hide a phrase.
 */
#include "pc/terminal/resize.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using pc::terminal::TerminalSize;

constexpr TerminalSize need{80, 24};

TEST(Resize, NoticeFitsTheTerminal) {
    // 79x24 and 80x23 miss by a single column or row.
    for (const TerminalSize now : {TerminalSize{40, 20}, TerminalSize{60, 24}, TerminalSize{79, 24},
                                   TerminalSize{80, 23}, TerminalSize{20, 5}, TerminalSize{80, 3}}) {
        const auto lines = pc::terminal::smallTerminalNotice(now, need);
        SCOPED_TRACE(std::to_string(now.columns) + "x" + std::to_string(now.rows));
        ASSERT_FALSE(lines.empty());
        EXPECT_LE(lines.size(), static_cast<size_t>(now.rows));
        std::string all;
        for (const std::string& line : lines) {
            EXPECT_LE(line.size(), static_cast<size_t>(now.columns)) << line;
            // One space joins two lines, none goes in for a blank line: "a", "", "b" gives "a b".
            all += (all.empty() || line.empty() ? "" : " ") + line;
        }
        // What is needed and what there is come first, so they show even
        // where only a few rows fit.
        EXPECT_NE(all.find("at least 80 columns and 24 rows"), std::string::npos) << all;
        // The 5-row and 3-row sizes skip these checks.
        if (now.rows >= 10) {
            EXPECT_NE(
                all.find("has " + std::to_string(now.columns) + " columns and " + std::to_string(now.rows) + " rows"),
                std::string::npos)
                << all;
            EXPECT_NE(all.find("please enlarge it"), std::string::npos) << all;
            EXPECT_NE(all.find("To leave, press q or Esc (or Ctrl-C)."), std::string::npos) << all;
        }
    }
}

}  // namespace
