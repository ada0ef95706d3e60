// Any bytes as a document: the first byte chooses the evaluation kind, the
// rest is the file. Each input is sampled, scored and its comment composed
// through the engine, then shown and evaluated through the program's own
// preview and Evaluate path on the headless PC. A first byte from F0h on
// takes the rest as counts instead, within what a sample can hold, to reach
// the widest numbers of the scores and the comment quickly.
#include "pc/dos.hpp"
#include "pc/headless/headless.hpp"
#include "pc/keys.hpp"
#include "verbomat/engine/comment.hpp"
#include "verbomat/engine/sampler.hpp"
#include "verbomat/engine/scores.hpp"
#include "verbomat/screen/screen.hpp"
#include "verbomat/shell/report.hpp"
#include "verbomat/shell/state.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

// UBSan reports count as findings, not as notes in the log.
extern "C" const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }

namespace {

std::string folder;
std::string documentPath;

void removeFolder() {
    unlink(documentPath.c_str());
    rmdir(folder.c_str());
}

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "verbomat_sampler_fuzz: %s\n", what);
    std::abort();
}

void writeDocument(const uint8_t* data, size_t size) {
    const int fd = ::open(documentPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    check(fd >= 0, "cannot write the document");
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        check(n > 0, "cannot write the document");
        data += n;
        size -= static_cast<size_t>(n);
    }
    ::close(fd);
}

bool validCounts(const verbomat::SampleCounts& c) {
    return c.words >= 0 && c.sentences >= 0 && c.syllables >= 0 && c.personalWords >= 0 && c.personalSentences >= 0 &&
           c.negativeWords >= 0 && c.negativeSentences >= 0;
}

bool inScale(int16_t score) { return score >= 0 && score <= 100; }

// Scores and the comment of a complete sample's counts.
void scoreAndCompose(verbomat::EvaluationKind kind, const verbomat::SampleCounts& counts) {
    using namespace verbomat;
    report = Evaluation{};
    report.counts = counts;
    computeScores(report.counts, report.derived, report.scores);
    for (const MeasureScore& m : report.scores.of) check(inScale(m.score), "score off the scale");
    const std::vector<std::string> lines = composeComment(kind, report);
    check(lines.size() <= 7, "comment longer than its seven rows");
    for (const std::string& line : lines) check(line.size() <= commentWidth, "comment line wider than its box");
}

// Counts a complete sample can reach: its words are the 100 and at most one
// more sentence and its continuation; a word matches at most twice ("never").
void countsFromBytes(verbomat::EvaluationKind kind, const uint8_t* data, size_t size) {
    using namespace verbomat;
    uint8_t raw[14]{};
    for (size_t i = 0; i < sizeof raw && i < size; ++i) raw[i] = data[i];
    const auto word = [&](int i) { return static_cast<int32_t>(raw[2 * i] | raw[2 * i + 1] << 8); };
    SampleCounts c;
    c.words = static_cast<int16_t>(sampleWords + word(0) % 400);
    c.sentences = static_cast<int16_t>(1 + word(1) % c.words);
    c.syllables = static_cast<int16_t>(word(2) & 0x7FFF);
    c.personalWords = static_cast<int16_t>(word(3) % c.words);
    c.personalSentences = static_cast<int16_t>(word(4) % (c.sentences + 1));
    c.negativeWords = static_cast<int16_t>(word(5) % (2 * c.words));
    c.negativeSentences = static_cast<int16_t>(word(6) % (2 * c.sentences + 1));
    scoreAndCompose(kind, c);
}

// The engine alone: sample, scores and the composed comment.
void sampleAndCompose(verbomat::EvaluationKind kind) {
    using namespace verbomat;
    pc::dos::Handle h = pc::dos::open(documentPath, pc::dos::OpenMode::Read);
    check(h != pc::dos::noHandle, "cannot open the document");
    TextReader reader;
    attachReader(reader, dosSource(h));
    Sampler sampler;
    const SampleOutcome outcome = sampleDocument(sampler, reader, only(kind));
    const SampleCounts counts = countsFor(sampler, kind);
    pc::dos::close(h);
    check(
        outcome == SampleOutcome::Rejected || outcome == SampleOutcome::TooShort || outcome == SampleOutcome::Complete,
        "outcome out of range");
    check(validCounts(counts), "negative count");
    check(outcome != SampleOutcome::Complete || counts.words >= sampleWords, "complete with too few words");
    if (outcome == SampleOutcome::Complete && counts.sentences > 0) scoreAndCompose(kind, counts);
}

// As the program does it: the document chosen (its preview), then evaluated;
// one Esc answers the report or the message.
void evaluateInProgram(verbomat::EvaluationKind kind) {
    using namespace verbomat;
    pc::headless::install();
    pc::headless::wait(10);
    pc::headless::wait(10);
    pc::headless::key(pc::key::Esc);
    const int32_t handles = pc::dos::openHandleCount();
    const pc::headless::RunResult r = pc::headless::run([&] {
        shell = ShellState{};
        report = Evaluation{};
        initScreen();
        shell.currentDirectory = folder + "/";
        shell.currentDrive = "/";
        shell.splitDirectory = shell.currentDirectory;
        shell.fileMask = "document.txt";
        shell.fileSpec = documentPath;
        shell.fileSelected = true;
        shell.document = pc::dos::open(documentPath, pc::dos::OpenMode::Read);
        showSamplePreview();
        evaluate(kind);
    });
    if (r.scriptRanDry) std::fprintf(stderr, "%s\n", r.failure.c_str());
    check(!r.scriptRanDry, "the evaluation waited for more than one Esc");
    check(pc::dos::openHandleCount() == handles, "a handle was left open");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/verbomat-fuzz-XXXXXX";
    check(mkdtemp(pattern.data()) != nullptr, "cannot make a temporary folder");
    folder = pattern;
    documentPath = folder + "/document.txt";
    std::atexit(removeFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const auto kind = static_cast<verbomat::EvaluationKind>(data[0] % 3);
    if (data[0] >= 0xF0) {
        countsFromBytes(kind, data + 1, size - 1);
        return 0;
    }
    writeDocument(data + 1, size - 1);
    pc::headless::install();
    // Never ends while the sampler only polls: a long document is not taken
    // for a program spinning on an empty script.
    pc::headless::wait(1);
    pc::headless::run([&] { sampleAndCompose(kind); });
    evaluateInProgram(kind);
    pc::dos::takeError();
    return 0;
}
