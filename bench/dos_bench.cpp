// Directory search over 10,000 entries beside what the disk alone costs in
// the same run: readdir by itself, and readdir with one fstatat per entry.
#include "pc/dos.hpp"
#include "pc/testing/temp_folder.hpp"
#include <cstdio>

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// 10,000 entries as a clip-art or text folder holds them: mostly files, a
// directory in ten, a few links and dot-names.
struct Folder {
    pc::testing::TempFolder folder{"pc-dos-bench"};
    std::string dir = folder.dir();
    Folder() {
        for (int i = 0; i < 10000; ++i) {
            const std::string path =
                dir + (i % 100 == 1 ? "." : "") + "F" + std::to_string(i) + (i % 3 ? ".NAM" : ".TXT");
            if (i % 10 == 0) {
                mkdir((dir + "D" + std::to_string(i)).c_str(), 0755);
            } else if (i % 250 == 7) {
                // A link to a name that may not exist yet: a broken link is a case too.
                if (symlink(path.c_str(), (dir + "L" + std::to_string(i)).c_str()) != 0) std::perror("symlink");
            } else {
                ::close(::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, i % 50 == 3 ? 0444 : 0644));
            }
        }
    }
};

Folder& folder() {
    static Folder f;
    return f;
}

void PlainReaddir(benchmark::State& state) {
    const std::string dir = folder().dir;
    for (auto _ : state) {
        std::vector<std::string> names;
        DIR* d = opendir(dir.c_str());
        while (const dirent* ent = readdir(d)) names.emplace_back(ent->d_name);
        closedir(d);
        benchmark::DoNotOptimize(names.data());
    }
}
BENCHMARK(PlainReaddir)->Unit(benchmark::kMillisecond);

void ReaddirAndFstatat(benchmark::State& state) {
    const std::string dir = folder().dir;
    for (auto _ : state) {
        std::vector<std::string> names;
        DIR* d = opendir(dir.c_str());
        struct stat st {};
        while (const dirent* ent = readdir(d)) {
            if (fstatat(dirfd(d), ent->d_name, &st, 0) == 0) names.emplace_back(ent->d_name);
        }
        closedir(d);
        benchmark::DoNotOptimize(names.data());
    }
}
BENCHMARK(ReaddirAndFstatat)->Unit(benchmark::kMillisecond);

// arg: the attribute mask (16: files and directories, as the pickers ask;
// 63: every entry).
void FindFirstAndNext(benchmark::State& state) {
    const std::string pattern = folder().dir + "*.*";
    const auto mask = static_cast<uint8_t>(state.range(0));
    for (auto _ : state) {
        pc::dos::Search search;
        int found = 0;
        for (int16_t code = pc::dos::findFirst(pattern, mask, search); code == 0; code = pc::dos::findNext(search))
            ++found;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(FindFirstAndNext)->Arg(pc::dos::attrDirectory)->Arg(pc::dos::attrAnyFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
