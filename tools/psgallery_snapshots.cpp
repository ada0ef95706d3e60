// psgallery_snapshots SAMPLES OUT: the CGA screens of the README, as PPM.
// Copies HOME.NAM/HOME.DAT and SERIF.PNF from SAMPLES each alone into a
// temporary folder (psgallery opens libraries for writing; the samples are
// never opened), runs psgallery headless there, which opens the one file at
// start-up, and writes the first page of each to
//   OUT/psgallery-pictures.ppm   OUT/psgallery-font.ppm
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/dos.hpp"
#include "pc/headless/headless.hpp"
#include "psgallery/browser.hpp"

namespace {

namespace fs = std::filesystem;
namespace hl = pc::headless;

// The files alone in a fresh folder, psgallery run there until it waits at
// its first page, the screen written to out.
bool snapshot(const fs::path& samples, const std::vector<std::string>& files, const fs::path& out) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/psgallery-shot-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return false;
    const fs::path folder = pattern;
    std::error_code ec;
    for (const std::string& file : files) {
        if (!fs::copy_file(samples / file, folder / file, ec)) {
            std::fprintf(stderr, "psgallery_snapshots: cannot copy %s: %s\n", (samples / file).c_str(),
                         ec.message().c_str());
            fs::remove_all(folder, ec);
            return false;
        }
    }
    const std::string home = pc::dos::currentDirectory();
    bool ok = pc::dos::changeDirectory(folder.string());
    hl::install();
    const hl::RunResult r = hl::run([] { psgallery::runProgram(); });
    pc::dos::changeDirectory(home);
    fs::remove_all(folder, ec);
    // The run ends when psgallery waits for a key at the page.
    if (!r.scriptRanDry) {
        std::fprintf(stderr, "psgallery_snapshots: psgallery did not stop at the page: %s\n", r.failure.c_str());
        ok = false;
    }
    ok = ok && hl::writeFile(out.string(), hl::cgaPpm());
    if (!ok) std::fprintf(stderr, "psgallery_snapshots: no snapshot %s\n", out.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: psgallery_snapshots SAMPLES OUT\n");
        return 2;
    }
    const fs::path samples = fs::absolute(argv[1]);
    const fs::path out = fs::absolute(argv[2]);
    const bool pictures = snapshot(samples, {"HOME.NAM", "HOME.DAT"}, out / "psgallery-pictures.ppm");
    const bool font = snapshot(samples, {"SERIF.PNF"}, out / "psgallery-font.ppm");
    return pictures && font ? 0 : 1;
}
