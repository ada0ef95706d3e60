// The evaluation (sampler, scores, comment) over every regular file under the machine's
// documentation folders, text and binary alike, by all three measures. Files
// are only ever opened for reading. Each outcome must be one of the three,
// the kinds must agree on the counts they share, a complete sample's scores
// and comment must fit, and no file may take longer than the time limit.
//
//   verbomat_soak [--short] [--list] [--limit=SECONDS] [folder...]
//
// --list prints each file's outcome and word count; --limit sets the time a
// file may take (20 s).
#include "file_walk.hpp"
#include "pc/dos.hpp"
#include "verbomat/engine/comment.hpp"
#include "verbomat/engine/evaluation.hpp"
#include "verbomat/engine/sampler.hpp"
#include "verbomat/engine/scores.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace verbomat;

unsigned fileTimeLimitSeconds = 20;
constexpr size_t shortFiles = 300;
constexpr auto shortTime = std::chrono::seconds(3);
bool listing = false;
constexpr EvaluationKind kinds[] = {EvaluationKind::ReadingEase, EvaluationKind::HumanInterest,
                                    EvaluationKind::Negativity};

struct Tally {
    size_t files = 0;
    size_t unopened = 0;
    size_t complete = 0;
    size_t tooShort = 0;
    size_t rejected = 0;
    size_t failures = 0;
    uintmax_t bytes = 0;
};

void fail(Tally& tally, const std::string& path, const char* what) { soak::reportFailure(tally.failures, path, what); }

bool validOutcome(SampleOutcome o) {
    return o == SampleOutcome::Rejected || o == SampleOutcome::TooShort || o == SampleOutcome::Complete;
}

bool inScale(int16_t score) { return score >= 0 && score <= 100; }

// One file by the three measures, evaluated as the program evaluates it;
// false when it could not be opened or read through.
bool soakFile(const std::string& path, Tally& tally) {
    Evaluation evaluations[3]{};
    for (int k = 0; k < 3; ++k) {
        pc::dos::Handle h = pc::dos::open(path, pc::dos::OpenMode::Read);
        if (h == pc::dos::noHandle) {
            pc::dos::takeError();
            return false;
        }
        TextReader reader;
        attachReader(reader, dosSource(h));
        Sampler sampler;
        evaluations[k] = evaluateDocument(sampler, reader, kinds[k]);
        pc::dos::close(h);
        pc::dos::takeError();
        if (evaluations[k].outcome == SampleOutcome::ReadFailed) return false;
        if (!validOutcome(evaluations[k].outcome)) fail(tally, path, "outcome is none of the three");
    }
    const SampleOutcome outcome = evaluations[0].outcome;
    const SampleCounts& c = evaluations[0].counts;
    for (int k = 1; k < 3; ++k) {
        const SampleCounts& other = evaluations[k].counts;
        if (evaluations[k].outcome != outcome || other.words != c.words || other.sentences != c.sentences ||
            other.syllables != c.syllables) {
            fail(tally, path, "the measures disagree on the sample");
        }
    }
    const char* outcomeName = "";
    switch (outcome) {
    case SampleOutcome::Rejected:
        ++tally.rejected;
        outcomeName = "Rejected";
        break;
    case SampleOutcome::TooShort:
        ++tally.tooShort;
        outcomeName = "TooShort";
        break;
    case SampleOutcome::Complete:
        ++tally.complete;
        outcomeName = "Complete";
        break;
    case SampleOutcome::ReadFailed: break;
    }
    if (listing) std::printf("%-8s %4d words %3d sentences  %s\n", outcomeName, c.words, c.sentences, path.c_str());
    if (outcome != SampleOutcome::Complete) return true;
    for (int k = 0; k < 3; ++k) {
        for (const MeasureScore& m : evaluations[k].scores.of) {
            if (!inScale(m.score)) fail(tally, path, "a score off the scale");
        }
        const std::vector<std::string> lines = composeComment(kinds[k], evaluations[k]);
        bool fits = lines.size() <= commentRows;
        for (const std::string& line : lines) fits = fits && line.size() <= commentWidth;
        if (!fits) fail(tally, path, "the comment does not fit its box");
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
            fileTimeLimitSeconds = static_cast<unsigned>(std::max(1, std::atoi(arg.c_str() + 8)));
        } else if (arg == "--list") {
            listing = true;
        } else {
            roots.push_back(arg);
        }
    }
    if (roots.empty()) roots = {"/usr/share/doc", "/usr/share/common-licenses"};

    Tally tally;
    const int32_t handlesBefore = pc::dos::openHandleCount();
    soak::WalkLimits limits;
    limits.brief = brief;
    limits.briefFiles = shortFiles;
    limits.briefTime = shortTime;
    limits.fileLimitSeconds = fileTimeLimitSeconds;
    // Links are followed to the file they name only; the walk does not
    // follow linked folders.
    limits.followFileLinks = true;
    const soak::WalkResult walk = soak::walkFiles(roots, limits, [&](const std::string& path) {
        if (soakFile(path, tally)) {
            ++tally.files;
            std::error_code statError;
            tally.bytes += std::filesystem::file_size(path, statError);
        } else {
            ++tally.unopened;
        }
    });
    const double seconds = walk.seconds;

    std::fflush(stderr);
    if (pc::dos::openHandleCount() != handlesBefore) fail(tally, "(all)", "handles left open");
    std::printf("verbomat soak: %zu files (%.1f MiB) in %.1f s, %.0f files/s; %zu could not be opened\n", tally.files,
                static_cast<double>(tally.bytes) / (1024.0 * 1024.0), seconds,
                seconds > 0 ? static_cast<double>(tally.files) / seconds : 0.0, tally.unopened);
    std::printf("  Complete %zu  TooShort %zu  Rejected %zu  failures %zu\n", tally.complete, tally.tooShort,
                tally.rejected, tally.failures);
    if (!walk.slowestFile.empty()) {
        std::printf("  slowest %.2f ms for the three measures: %s\n", walk.slowest * 1e3, walk.slowestFile.c_str());
    }
    if (tally.files == 0) std::printf("  (no readable files: nothing was checked)\n");
    return tally.failures == 0 ? 0 : 1;
}
