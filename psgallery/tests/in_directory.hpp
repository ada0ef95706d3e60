// Program runs in a fresh temporary directory made current for the test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pc/dos.hpp"
#include "pc/headless/headless.hpp"
#include "pc/testing/temp_folder.hpp"
#include "psgallery/browser.hpp"
#include "support.hpp"

namespace psgallery::testing {

class InDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        home = pc::dos::currentDirectory();
        dir = temporary.dir();
        ASSERT_TRUE(pc::dos::changeDirectory(dir));
        pc::headless::install();
    }
    void TearDown() override { pc::dos::changeDirectory(home); }
    static pc::headless::RunResult runProgram() {
        return pc::headless::run([] { psgallery::runProgram(); });
    }
    // Empties the directory; it stays the current one.
    void clearDirectory() {
        for (const auto& entry : std::filesystem::directory_iterator(dir)) std::filesystem::remove_all(entry.path());
    }
    pc::testing::TempFolder temporary{"psgallery-test"};
    std::string home;
    std::string dir;
};

}  // namespace psgallery::testing
