// The main screens as a terminal of 24 rows shows them: one row of the 25
// left out, never one that holds text. The title screen's rows all hold
// its frame; it names the blank row below the book as the one to go.
#include "test_support.hpp"
#include "verbomat/shell/shell.hpp"

#include "pc/testing/rows_kept.hpp"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace verbomat {
namespace {

using namespace pc::key;
namespace hl = pc::headless;
using testing::TempFolder;

// In a key list: work that polls the keyboard (the preview, the sampler)
// ends before the user's next key.
constexpr uint16_t letItWork = 0xFFFF;

// The program in a folder of two documents, the keys, until it waits.
void sessionAt24(const TempFolder& folder, const std::string& golden, std::initializer_list<uint16_t> keys) {
    pc::testing::expectAllTextAt24(
        VERBOMAT_GOLDEN_DIR, golden,
        [&] {
            hl::install();
            hl::setIdleLimit(0);
            for (const uint16_t k : keys) {
                if (k == letItWork) {
                    hl::wait(10);
                    hl::wait(10);
                } else {
                    hl::key(k);
                }
            }
        },
        [&] {
            testing::InFolder in(folder.dir());
            runProgram({"/proc/self/cwd/", ""});
        });
}

TEST(Rows24, MainScreensKeepEveryRowOfText) {
    TempFolder folder;
    testing::write(folder, "cats.txt", testing::tenWordSentences(10) + "\nMore text follows here.\n");
    testing::write(folder, "notes.txt", "A short note.\n");
    sessionAt24(folder, "main_24.txt", {Enter});
    sessionAt24(folder, "menu_file_24.txt", {Enter, Enter});
    sessionAt24(folder, "menu_help_24.txt", {Enter, Enter, Right, F1});
    sessionAt24(folder, "main_help_24.txt", {Enter, F1});
    sessionAt24(folder, "about_24.txt", {Enter, Left, Left, Enter, Enter});
    sessionAt24(folder, "picker_24.txt", {Enter, Enter, Down, Enter});
    sessionAt24(folder, "preview_24.txt", {Enter, Enter, Down, Enter, Enter, letItWork});
    sessionAt24(folder, "report_24.txt", {Enter, Enter, Down, Enter, Enter, letItWork, Right, Enter, Enter, letItWork});
}

TEST(Rows24, TitleScreenLeavesOutTheRowItNames) {
    TempFolder folder;
    struct Scene {
        const char* golden;
        std::vector<uint16_t> keys;
    };
    for (const Scene& scene : {Scene{"title_24.txt", {}}, Scene{"title_help_24.txt", {F1}}}) {
        const std::string golden = scene.golden;
        const auto missing = pc::testing::runAt24(
            VERBOMAT_GOLDEN_DIR, golden,
            [&] {
                hl::install();
                hl::setIdleLimit(0);
                for (const uint16_t k : scene.keys) hl::key(k);
            },
            [&] {
                testing::InFolder in(folder.dir());
                runProgram({"/proc/self/cwd/", ""});
            });
        // Row 24 holds only the frame's sides around blanks: nothing is lost.
        EXPECT_EQ(hl::rowLeftOut(), 23) << golden;
        for (const auto& row : missing) EXPECT_EQ(row.text, "║" + std::string(78, ' ') + "║") << golden;
    }
}

}  // namespace
}  // namespace verbomat
