// verbomat's costs: sampling and scoring a document, and listing a large
// directory for the picker. Both run on the headless PC.
#include "pc/dos.hpp"
#include "pc/headless/headless.hpp"
#include "verbomat/engine/sampler.hpp"
#include "verbomat/engine/scores.hpp"
#include "verbomat/screen/screen.hpp"
#include "verbomat/shell/file_selection.hpp"
#include "verbomat/shell/report.hpp"
#include "verbomat/shell/state.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

struct Folder {
    std::filesystem::path path;
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "verbomat-bench-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// The headless PC counts polls that find no script; start it afresh now and
// then so that a long run is not taken for a program that never waits.
void freshMachineEvery(int64_t iteration) {
    if (iteration % 4096 == 0) pc::headless::install();
}

void sampleAndScore(benchmark::State& state) {
    Folder folder;
    const std::string path = (folder.path / "essay.txt").string();
    {
        std::ofstream out(path);
        for (int i = 0; i < 40; ++i) {
            out << "\"Well,\" said my brother, \"you never did tell me about it.\" She laughed; "
                   "the evening was not over yet, and nobody wanted to leave the warm kitchen.\n";
        }
    }
    const auto kind = static_cast<verbomat::EvaluationKind>(state.range(0));
    verbomat::TextReader reader;
    verbomat::Sampler sampler;
    int64_t iteration = 0;
    for (auto _ : state) {
        freshMachineEvery(iteration++);
        pc::dos::Handle h = pc::dos::open(path, pc::dos::OpenMode::Read);
        verbomat::attachReader(reader, verbomat::dosSource(h));
        const verbomat::SampleOutcome outcome = verbomat::sampleDocument(sampler, reader, verbomat::only(kind));
        const verbomat::SampleCounts counts = verbomat::countsFor(sampler, kind);
        verbomat::DerivedValues derived;
        verbomat::Scores scores;
        verbomat::computeScores(counts, derived, scores);
        pc::dos::close(h);
        benchmark::DoNotOptimize(outcome);
        benchmark::DoNotOptimize(scores);
    }
}
BENCHMARK(sampleAndScore)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void listTenThousandFiles(benchmark::State& state) {
    Folder folder;
    for (int i = 0; i < 10000; ++i) {
        std::ofstream(folder.path / ("note" + std::to_string(i) + (i % 10 == 0 ? ".exe" : ".txt"))) << "x";
    }
    const std::string dir = folder.path.string() + "/";
    pc::headless::install();
    verbomat::shell = verbomat::ShellState{};
    for (auto _ : state) {
        bool reported = false;
        const auto list = verbomat::listDocuments(dir, reported);
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(listTenThousandFiles)->Unit(benchmark::kMillisecond);

// The preview reads a sparse file of zero bytes to its end: none is shown, so
// it must read as fast as the blocks come.
void previewOfZeroBytes(benchmark::State& state) {
    Folder folder;
    const std::filesystem::path path = folder.path / "zeros.txt";
    { std::ofstream(path).put('\0'); }
    const auto megabytes = static_cast<uintmax_t>(state.range(0));
    std::filesystem::resize_file(path, megabytes * 1024u * 1024u);
    for (auto _ : state) {
        pc::headless::install();
        verbomat::shell = verbomat::ShellState{};
        verbomat::initScreen();
        verbomat::shell.fileSpec = path.string();
        verbomat::shell.document = pc::dos::open(path.string(), pc::dos::OpenMode::Read);
        verbomat::showSamplePreview();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * megabytes * 1024u * 1024u));
}
BENCHMARK(previewOfZeroBytes)->Arg(400)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
