// psgallery timings, headless: one image page of nine pictures and one font
// page (opening, drawing, leaving), a scan of 10,000 directory entries, and
// the export of the largest sample library, and a file manager's thumbnail
// of it at 256 pixels.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "pc/dos.hpp"
#include "pc/headless/headless.hpp"
#include "pc/keys.hpp"
#include "pc/testing/temp_folder.hpp"
#include "psgallery/browser.hpp"
#include "psgallery/export/export_library.hpp"
#include "psgallery/export/thumbnail.hpp"
#include "psgallery/graphics/graphics.hpp"
#include "support.hpp"

namespace {

namespace hl = pc::headless;
using namespace psgallery;

struct Directory {
    std::string home = pc::dos::currentDirectory();
    pc::testing::TempFolder folder;
    std::string path;
    explicit Directory(const char* tag) : folder(tag), path(folder.dir()) { pc::dos::changeDirectory(path); }
    ~Directory() { pc::dos::changeDirectory(home); }
};

// One run of the program that shows the directory's only file and leaves.
void showAndLeave(benchmark::State& state) {
    for (auto _ : state) {
        hl::install();
        hl::keys({pc::key::Esc, pc::key::Esc, pc::key::Esc});
        const hl::RunResult r = hl::run([] { runProgram(); });
        if (!r.exited) state.SkipWithError(r.failure.c_str());
    }
}

void ImagePageOfNinePictures(benchmark::State& state) {
    Directory dir("bench-image");
    testing::writeOldPs(dir.path, "NINE", 9);
    showAndLeave(state);
}
BENCHMARK(ImagePageOfNinePictures)->Unit(benchmark::kMicrosecond);

void FontPage(benchmark::State& state) {
    Directory dir("bench-font");
    testing::writeBytes(dir.path + "FONT.PFN", testing::fontFile(PsFileType::OldPsFont, 20, 30));
    showAndLeave(state);
}
BENCHMARK(FontPage)->Unit(benchmark::kMicrosecond);

void ScanTenThousandEntries(benchmark::State& state) {
    Directory dir("bench-scan");
    for (int i = 0; i < 10000; ++i) {
        const std::string n = std::to_string(i);
        if (i % 10 == 0) mkdir((dir.path + "D" + n).c_str(), 0755);
        else testing::writeBytes(dir.path + "F" + n + (i % 3 ? ".NAM" : ".TXT"), {});
    }
    for (auto _ : state) {
        scanDirectory(dir.path);
        benchmark::DoNotOptimize(browser.fileEntries.size());
    }
}
BENCHMARK(ScanTenThousandEntries)->Unit(benchmark::kMillisecond);

// The largest sample library (LETTERS, 26 pictures) exported, every file
// written anew and moved over the last run's.
void ExportLargestSampleLibrary(benchmark::State& state) {
    Directory dir("bench-export");
    const LibraryChoice choice = libraryOfFile(std::string(PSGALLERY_SAMPLES_DIR) + "LETTERS.POG");
    if (choice.problem != LibraryChoice::Problem::None) {
        state.SkipWithError("no sample library LETTERS.POG");
        return;
    }
    // Its line per run on stdout would drown the figures.
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    for (auto _ : state) {
        if (exportLibrary(choice, dir.path + "LETTERS", true) != 0) state.SkipWithError("the export failed");
    }
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(null);
    close(saved);
    state.counters["pictures"] = 26;
}
BENCHMARK(ExportLargestSampleLibrary)->Unit(benchmark::kMillisecond);

// A file manager asks for one per library shown: the whole command but the
// process start.
void ThumbnailOfTheLargestSampleLibrary(benchmark::State& state) {
    Directory dir("bench-thumbnail");
    const LibraryChoice choice = libraryOfFile(std::string(PSGALLERY_SAMPLES_DIR) + "LETTERS.POG");
    for (auto _ : state)
        if (writeThumbnail(choice, dir.path + "t.png", 256) != 0) state.SkipWithError("no thumbnail");
}
BENCHMARK(ThumbnailOfTheLargestSampleLibrary)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
