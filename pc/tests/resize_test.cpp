#include "pc/terminal/resize.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using pc::terminal::TerminalSize;

constexpr TerminalSize need{80, 25};

TEST(Resize, WhatToAskTheTerminalFor) {
    struct SizeCase {
        TerminalSize now;
        std::optional<TerminalSize> ask;
    };
    const SizeCase cases[] = {
        {{80, 25}, std::nullopt},     {{200, 60}, std::nullopt}, {{80, 24}, TerminalSize{80, 25}},
        {{60, 20}, TerminalSize{80, 25}}, {{132, 24}, TerminalSize{132, 25}},  // wider stays wide
        {{79, 50}, TerminalSize{80, 50}},  {{1, 1}, TerminalSize{80, 25}},
    };
    for (const SizeCase& c : cases) {
        EXPECT_EQ(pc::terminal::sizeToAskFor(c.now, need), c.ask) << c.now.columns << "x" << c.now.rows;
    }
    EXPECT_EQ(pc::terminal::windowSizeSequence({132, 25}), "\x1b[8;25;132t");
}

TEST(Resize, NoticeFitsTheTerminal) {
    for (const TerminalSize now : {TerminalSize{40, 20}, TerminalSize{60, 24}, TerminalSize{79, 24},
                                   TerminalSize{20, 5}, TerminalSize{80, 3}}) {
        const auto lines = pc::terminal::smallTerminalNotice(now, need);
        SCOPED_TRACE(std::to_string(now.columns) + "x" + std::to_string(now.rows));
        ASSERT_FALSE(lines.empty());
        EXPECT_LE(lines.size(), static_cast<size_t>(now.rows));
        std::string all;
        for (const std::string& line : lines) {
            EXPECT_LE(line.size(), static_cast<size_t>(now.columns)) << line;
            all += (all.empty() || line.empty() ? "" : " ") + line;
        }
        // What is needed and what there is come first, so they show even
        // where only a few rows fit.
        EXPECT_NE(all.find("at least 80 columns and 25 rows"), std::string::npos) << all;
        if (now.rows >= 10) {
            EXPECT_NE(all.find("has " + std::to_string(now.columns) + " columns and " + std::to_string(now.rows) + " rows"),
                      std::string::npos) << all;
            EXPECT_NE(all.find("please enlarge it"), std::string::npos) << all;
            EXPECT_NE(all.find("resize -s 25 80"), std::string::npos) << all;
            EXPECT_NE(all.find("Ctrl-C ends the program."), std::string::npos) << all;
        }
    }
}

}  // namespace
