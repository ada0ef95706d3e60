// The sampler and the scores over every regular file under the machine's
// documentation folders, text and binary alike, by all three measures. Files
// are only ever opened for reading. Each outcome must be one of the three,
// the kinds must agree on the counts they share, a complete sample's scores
// and comment must fit, and no file may take longer than the time limit.
//
//   verbomat_soak [--short] [--list] [--limit=SECONDS] [folder...]
//
// --list prints each file's outcome and word count; --limit sets the time a
// file may take (20 s).
#include "pc/dos.hpp"
#include "pc/headless/headless.hpp"
#include "verbomat/engine/sampler.hpp"
#include "verbomat/engine/scores.hpp"
#include "verbomat/shell/report.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace verbomat;

auto fileTimeLimit = std::chrono::seconds(20);
constexpr size_t shortFiles = 300;
constexpr auto shortTime = std::chrono::seconds(3);
bool listing = false;
constexpr EvaluationKind kinds[] = {EvaluationKind::ReadingEase, EvaluationKind::HumanInterest,
                                    EvaluationKind::Negativity};

// What the watchdog sees of the file in hand.
std::mutex currentMutex;
std::string currentFile;
std::atomic<int64_t> currentStarted{0};  // steady-clock ticks; 0 while between files
std::atomic<bool> finished{false};

int64_t ticksNow() { return Clock::now().time_since_epoch().count(); }

void watchdog() {
    while (!finished.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const int64_t started = currentStarted.load();
        if (started == 0) continue;
        if (Clock::duration(ticksNow() - started) > fileTimeLimit) {
            std::lock_guard<std::mutex> lock(currentMutex);
            std::fprintf(stderr, "FAIL %s: no outcome after %lld s\n", currentFile.c_str(),
                         static_cast<long long>(fileTimeLimit.count()));
            std::fflush(stderr);
            std::_Exit(1);
        }
    }
}

struct Tally {
    size_t files = 0;
    size_t unopened = 0;
    size_t complete = 0;
    size_t tooShort = 0;
    size_t rejected = 0;
    size_t failures = 0;
    uintmax_t bytes = 0;
    double slowest = 0;
    std::string slowestFile;
};

void fail(Tally& tally, const std::string& path, const char* what) {
    ++tally.failures;
    std::fprintf(stderr, "FAIL %s: %s\n", path.c_str(), what);
}

bool validOutcome(SampleOutcome o) {
    return o == SampleOutcome::Rejected || o == SampleOutcome::TooShort || o == SampleOutcome::Complete;
}

bool inScale(int16_t score) { return score >= 0 && score <= 100; }

// One file by the three measures; false when it could not be opened.
bool soakFile(const std::string& path, Tally& tally) {
    SampleOutcome outcomes[3]{};
    SampleCounts counts[3]{};
    for (int k = 0; k < 3; ++k) {
        const pc::dos::Handle h = pc::dos::open(path, pc::dos::OpenMode::Read);
        if (h == pc::dos::noHandle) {
            pc::dos::takeError();
            return false;
        }
        pc::headless::install();
        // A wait that never ends while the sampler only polls: a long file is
        // not taken for a program spinning on an empty script.
        pc::headless::wait(1);
        const pc::headless::RunResult r = pc::headless::run([&] {
            static TextReader reader;
            attachReader(reader, h);
            outcomes[k] = sampleDocument(reader, kinds[k], counts[k]);
        });
        pc::dos::close(h);
        pc::dos::takeError();
        if (r.scriptRanDry) {
            // A read error shows its message and waits for Esc: the file
            // cannot be read through. Anything else is a fault.
            if (r.failure.find("waits for input") != std::string::npos) return false;
            fail(tally, path, r.failure.substr(0, r.failure.find('\n')).c_str());
            return true;
        }
        if (!validOutcome(outcomes[k])) fail(tally, path, "outcome is none of the three");
    }
    const SampleCounts& c = counts[0];
    for (int k = 1; k < 3; ++k) {
        if (outcomes[k] != outcomes[0] || counts[k].words != c.words || counts[k].sentences != c.sentences ||
            counts[k].syllables != c.syllables) {
            fail(tally, path, "the measures disagree on the sample");
        }
    }
    const char* outcomeName = "";
    switch (outcomes[0]) {
        case SampleOutcome::Rejected: ++tally.rejected; outcomeName = "Rejected"; break;
        case SampleOutcome::TooShort: ++tally.tooShort; outcomeName = "TooShort"; break;
        case SampleOutcome::Complete: ++tally.complete; outcomeName = "Complete"; break;
    }
    if (listing) std::printf("%-8s %4d words %3d sentences  %s\n", outcomeName, c.words, c.sentences, path.c_str());
    if (outcomes[0] == SampleOutcome::Complete && c.sentences > 0) {
        for (int k = 0; k < 3; ++k) {
            report = ReportState{};
            report.counts = counts[k];
            computeScores(report.counts, report.derived, report.scores);
            const Scores& s = report.scores;
            if (!inScale(s.readingEaseScore) || !inScale(s.humanInterestScore) || !inScale(s.negativityScore)) {
                fail(tally, path, "a score off the scale");
            }
            const std::vector<std::string> lines = composeComment(kinds[k]);
            bool fits = lines.size() <= 7;
            for (const std::string& line : lines) fits = fits && line.size() <= commentWidth;
            if (!fits) fail(tally, path, "the comment does not fit its box");
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool brief = false;
    std::vector<std::string> roots;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--short") {
            brief = true;
        } else if (arg.starts_with("--limit=")) {
            fileTimeLimit = std::chrono::seconds(std::max(1, std::atoi(arg.c_str() + 8)));
        } else if (arg == "--list") {
            listing = true;
        } else {
            roots.push_back(arg);
        }
    }
    if (roots.empty()) roots = {"/usr/share/doc", "/usr/share/common-licenses"};

    std::thread guard(watchdog);
    Tally tally;
    const int32_t handlesBefore = pc::dos::openHandleCount();
    const Clock::time_point start = Clock::now();
    for (const std::string& root : roots) {
        std::error_code ec;
        auto it = std::filesystem::recursive_directory_iterator(
            root, std::filesystem::directory_options::skip_permission_denied, ec);
        if (ec) {
            std::fprintf(stderr, "note: %s cannot be read (%s)\n", root.c_str(), ec.message().c_str());
            continue;
        }
        for (; it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (ec) break;
            if (brief && (tally.files + tally.unopened >= shortFiles || Clock::now() - start >= shortTime)) break;
            std::error_code statError;
            // Links are followed to the file they name only; the folder walk
            // does not follow linked folders.
            if (!it->is_regular_file(statError)) continue;
            const std::string path = it->path().string();
            {
                std::lock_guard<std::mutex> lock(currentMutex);
                currentFile = path;
            }
            const Clock::time_point fileStart = Clock::now();
            currentStarted.store(fileStart.time_since_epoch().count());
            const bool opened = soakFile(path, tally);
            currentStarted.store(0);
            const double fileSeconds = std::chrono::duration<double>(Clock::now() - fileStart).count();
            if (fileSeconds > tally.slowest) {
                tally.slowest = fileSeconds;
                tally.slowestFile = path;
            }
            if (opened) {
                ++tally.files;
                tally.bytes += it->file_size(statError);
            } else {
                ++tally.unopened;
            }
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    finished.store(true);
    guard.join();

    std::fflush(stderr);
    if (pc::dos::openHandleCount() != handlesBefore) fail(tally, "(all)", "handles left open");
    std::printf("verbomat soak: %zu files (%.1f MiB) in %.1f s, %.0f files/s; %zu could not be opened\n",
                tally.files, static_cast<double>(tally.bytes) / (1024.0 * 1024.0), seconds,
                seconds > 0 ? static_cast<double>(tally.files) / seconds : 0.0, tally.unopened);
    std::printf("  Complete %zu  TooShort %zu  Rejected %zu  failures %zu\n", tally.complete, tally.tooShort,
                tally.rejected, tally.failures);
    if (!tally.slowestFile.empty()) {
        std::printf("  slowest %.3f s for the three measures: %s\n", tally.slowest, tally.slowestFile.c_str());
    }
    if (tally.files == 0) std::printf("  (no readable files: nothing was checked)\n");
    return tally.failures == 0 ? 0 : 1;
}
