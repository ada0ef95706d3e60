// Golden pixel snapshots: the CGA screen as a PGM file under golden/.
// UPDATE_GOLDEN=1 (as for the text-screen goldens; PSGALLERY_UPDATE_GOLDEN=1
// still works) writes them anew; a mismatch leaves the actual picture in the
// temporary directory for a look. Review a rewritten golden by viewing the
// PGM beside the old one (git show HEAD:path) before committing it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "pc/headless/headless.hpp"
#include "support.hpp"

namespace psgallery::testing {

inline void expectGolden(const std::string& name) {
    const std::string actual = pc::headless::cgaPgm();
    const std::string path = std::string(PSGALLERY_GOLDEN_DIR) + name;
    if (std::getenv("UPDATE_GOLDEN") != nullptr || std::getenv("PSGALLERY_UPDATE_GOLDEN") != nullptr) {
        pc::headless::writeFile(path, actual);
        return;
    }
    const Bytes expected = readBytes(path);
    if (std::string(expected.begin(), expected.end()) != actual) {
        const std::string kept = std::filesystem::temp_directory_path().string() + "/psgallery-actual-" + name;
        pc::headless::writeFile(kept, actual);
        ADD_FAILURE() << "screen differs from " << path << "; actual written to " << kept;
    }
}

}  // namespace psgallery::testing
