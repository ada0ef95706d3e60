// A thousand evaluations in one session leave no file open behind them.
#include "test_support.hpp"
#include "verbomat/shell/shell.hpp"

#include <filesystem>

namespace verbomat {
namespace {

using namespace pc::key;
using pc::headless::key;
using pc::headless::keys;
using testing::InFolder;
using testing::shows;
using testing::TempFolder;

int openDescriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

int messageBeeps() {
    int count = 0;
    for (const pc::headless::Tone& t : pc::headless::tones()) count += t.frequency_hz == 800 && t.duration_ms == 120;
    return count;
}

TEST(Leaks, ThousandEvaluationsKeepNoFileOpen) {
    TempFolder folder;
    // In the picker's order: one of each outcome.
    testing::write(folder, "a_complete.txt", testing::tenWordSentences(12) + "\n");
    testing::write(folder, "b_short.txt", "Only a few words here. Nothing more.\n");
    testing::write(folder, "c_rejected.txt", std::string(600, 'x') + "\n");
    constexpr int documents = 3;
    constexpr int evaluations = 1000;

    pc::headless::install();
    key(Enter);  // past the title screen
    int done = 0;
    for (int d = 0; d < documents; ++d) {
        // File, Select (highlighted from the second time on), the d-th
        // document, its preview read; then the Evaluate pull-down.
        keys({Enter});
        if (d == 0) key(Down);
        key(Enter);
        for (int i = 0; i < d; ++i) key(Right);
        key(Enter);
        pc::headless::wait(10);
        pc::headless::wait(10);
        keys({Right, Enter});
        const int share = d < documents - 1 ? evaluations / documents : evaluations - done;
        for (int i = 0; i < share; ++i) {
            key(Enter);
            pc::headless::wait(10);
            pc::headless::wait(10);
            keys({Esc, Down});  // the report or the message closed, the next measure
        }
        done += share;
        keys({Esc, Left});
    }

    const int descriptorsBefore = openDescriptors();
    const int32_t handlesBefore = pc::dos::openHandleCount();
    pc::headless::RunResult r;
    {
        InFolder in(folder.dir());
        r = pc::headless::run([] { runProgram(); });
    }
    ASSERT_TRUE(r.scriptRanDry) << r.failure;
    EXPECT_EQ(pc::headless::eventsLeft(), 0u);
    // Every evaluation of the two unusable documents gave its message.
    EXPECT_EQ(messageBeeps(), evaluations - evaluations / documents) << r.failure;
    EXPECT_TRUE(shows("Evaluation Sample of " + folder.dir() + "c_rejected.txt")) << r.failure;
    EXPECT_EQ(pc::dos::openHandleCount(), handlesBefore);
    EXPECT_EQ(openDescriptors(), descriptorsBefore);
}

}  // namespace
}  // namespace verbomat
