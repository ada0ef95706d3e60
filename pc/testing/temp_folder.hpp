// A temporary folder for a test, removed with everything in it (read-only
// and unreadable entries included) when the test is done.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace pc::testing {

struct TempFolder {
    std::filesystem::path path;

    explicit TempFolder(std::string_view prefix = "pc-test") {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~TempFolder() { remove(); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool made() const { return !path.empty(); }
    // The folder with its trailing "/", as the programs write directories.
    std::string dir() const { return path.string() + "/"; }

    void remove() {
        if (path.empty()) return;
        namespace fs = std::filesystem;
        std::error_code ignored;
        // Give back what a test took away, so that nothing is left behind.
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
        for (auto it = fs::recursive_directory_iterator(path, ignored); it != fs::recursive_directory_iterator();
             it.increment(ignored)) {
            if (!it->is_symlink(ignored))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
        fs::remove_all(path, ignored);
        path.clear();
    }
};

}  // namespace pc::testing
