// Whole text screens against golden files: a legend of the screen's
// attributes, the 25 rows as UTF-8, then the 25 rows of attributes with one
// letter a cell, so a test sees every cell at once and a changed colour reads
// at a glance in a diff. tools/convert_goldens.py writes the same format.
// UPDATE_GOLDEN=1 writes the goldens anew; a mismatch names the first row
// that differs and leaves the actual screen beside the temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "pc/headless/headless.hpp"
#include "pc/pc.hpp"

namespace pc::testing {

// Letters in the order the attributes first appear, row by row.
inline constexpr std::string_view goldenLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

inline std::string attributeName(uint8_t attribute) {
    static constexpr const char* colours[16] = {
        "black",     "blue",       "green",       "cyan",       "red",       "magenta",       "brown",  "light grey",
        "dark grey", "light blue", "light green", "light cyan", "light red", "light magenta", "yellow", "white"};
    std::string name = std::string(colours[attribute & 15]) + " on " + colours[(attribute >> 4) & 7];
    if (attribute & 0x80) name += ", blinking";
    return name;
}

inline std::string screenGoldenText() {
    static constexpr char hex[] = "0123456789ABCDEF";
    int letterOf[256];
    std::fill(std::begin(letterOf), std::end(letterOf), -1);
    std::string legend = "# legend: letter, attribute in hex, foreground on background\n";
    std::string rows;
    int used = 0;
    for (int row = 0; row < pc::textRows; ++row) {
        for (int column = 0; column < pc::textColumns; ++column) {
            const uint8_t attribute = pc::headless::attributeAt(column, row);
            if (letterOf[attribute] < 0) {
                if (used == static_cast<int>(goldenLetters.size())) {
                    ADD_FAILURE() << "a screen with more attributes than the golden legend has letters";
                    return {};
                }
                letterOf[attribute] = used++;
                legend += std::string("# ") + goldenLetters[letterOf[attribute]] + " " + hex[attribute >> 4] +
                          hex[attribute & 15] + " " + attributeName(attribute) + "\n";
            }
            rows += goldenLetters[letterOf[attribute]];
        }
        rows += "\n";
    }
    std::string out = legend + "# text\n";
    for (int row = 0; row < pc::textRows; ++row) out += pc::headless::rowText(row) + "\n";
    return out + "# attributes\n" + rows;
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
