// Temporary folders of documents and headless sessions of the program.
#pragma once

#include "pc/dos.hpp"
#include "pc/headless/headless.hpp"
#include "pc/keys.hpp"
#include "pc/testing/screen_golden.hpp"
#include "pc/testing/temp_folder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace verbomat::testing {

using pc::testing::TempFolder;

// A file of the bytes in the folder.
inline void write(const TempFolder& folder, const std::string& name, const std::string& bytes) {
    std::ofstream out(folder.path / name, std::ios::binary);
    out << bytes;
}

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

// The whole screen against its golden in verbomat/tests/golden/.
inline void expectScreen(const std::string& name) { pc::testing::expectScreenGolden(VERBOMAT_GOLDEN_DIR, name); }

// A Unix socket bound at the path: its descriptor, or -1.
inline int boundSocket(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || path.size() >= sizeof address.sun_path) return -1;
    path.copy(address.sun_path, path.size());
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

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
