// Temporary folders of documents and headless sessions of the program.
#pragma once

#include "pc/dos.hpp"
#include "pc/headless/headless.hpp"
#include "pc/keys.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace verbomat::testing {

// A fresh folder under the system's temporary directory, removed at the end.
struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "verbomat-test-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path, ignored)) {
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        }
        std::filesystem::remove_all(path, ignored);
    }
    std::string dir() const { return path.string() + "/"; }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream out(path / name, std::ios::binary);
        out << bytes;
    }
};

// Makes the folder current for one session and goes back afterwards.
struct InFolder {
    std::string before;
    explicit InFolder(const std::string& folder) : before(pc::dos::currentDirectory()) {
        pc::dos::changeDirectory(folder);
        pc::dos::takeError();
    }
    ~InFolder() {
        pc::dos::changeDirectory(before);
        pc::dos::takeError();
    }
};

// Rows and columns in the 1-based terms the screens are drawn in.
inline std::string row(int r) { return pc::headless::rowText(r - 1); }
inline std::string text(int r, int c, int count) { return pc::headless::textAt(c - 1, r - 1, count); }
inline uint8_t attr(int r, int c) { return pc::headless::attributeAt(c - 1, r - 1); }
inline bool shows(std::string_view utf8) { return pc::headless::find(utf8); }

// Ten-word sentences, count of them, as one paragraph.
inline std::string tenWordSentences(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        if (i > 0) out += ' ';
        out += "the cat sat on the mat and then it slept.";
    }
    return out;
}

}  // namespace verbomat::testing
