// Whole text screens against golden files: the 25 rows as UTF-8, then the
// 25 rows of attributes as hex pairs, so a test sees every cell at once.
// UPDATE_GOLDEN=1 writes the goldens anew; a mismatch names the first row
// that differs and leaves the actual screen beside the temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "pc/headless/headless.hpp"
#include "pc/pc.hpp"

namespace pc::testing {

inline std::string screenGoldenText() {
    std::string out = "# text\n";
    for (int row = 0; row < pc::textRows; ++row) out += pc::headless::rowText(row) + "\n";
    out += "# attributes\n";
    for (int row = 0; row < pc::textRows; ++row) out += pc::headless::rowAttributes(row) + "\n";
    return out;
}

inline bool updatingGoldens() {
    const char* update = std::getenv("UPDATE_GOLDEN");
    return update != nullptr && *update != '\0' && *update != '0';
}

// goldenDir ends in "/"; name is the file name under it, such as "title.txt".
inline void expectScreenGolden(const std::string& goldenDir, const std::string& name) {
    const std::string actual = screenGoldenText();
    const std::string path = goldenDir + name;
    if (updatingGoldens()) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << actual;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream expected;
    expected << in.rdbuf();
    if (expected.str() == actual) return;
    const std::string kept = (std::filesystem::temp_directory_path() / ("actual-" + name)).string();
    std::ofstream(kept, std::ios::binary | std::ios::trunc) << actual;
    std::istringstream want(expected.str()), got(actual);
    std::string wantLine, gotLine;
    int line = 0;
    while (true) {
        const bool moreWant = static_cast<bool>(std::getline(want, wantLine));
        const bool moreGot = static_cast<bool>(std::getline(got, gotLine));
        ++line;
        if (!moreWant && !moreGot) break;
        if (!moreWant || !moreGot || wantLine != gotLine) {
            ADD_FAILURE() << "screen differs from " << path << " at line " << line << "\n  golden: " << wantLine
                          << "\n  actual: " << gotLine << "\nwhole actual screen written to " << kept
                          << "\n(review with: diff " << path << " " << kept << ")";
            return;
        }
    }
}

}  // namespace pc::testing
