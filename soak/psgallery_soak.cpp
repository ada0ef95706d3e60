// The six file types over every regular file under the machine's /usr/lib:
// each file's first 64 KiB is copied into a temporary folder under each
// type's extension (a library's companion file gets the same bytes), and
// psgallery opens it there, pages through it and ends. The originals are
// never handed to psgallery, only copied.
//
//   psgallery_soak [--short] [folder...]
//
// Each view must end with psgallery's exit, leave no handle open and leave
// the copy as it was. A file
// that takes longer than the time limit stops the soak as a failure.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "file_walk.hpp"
#include "pc/dos.hpp"
#include "pc/headless/headless.hpp"
#include "pc/keys.hpp"
#include "psgallery/browser.hpp"
#include "psgallery/formats/library_file.hpp"

namespace {

namespace fs = std::filesystem;
namespace hl = pc::headless;
namespace key = pc::key;
using Bytes = std::vector<uint8_t>;

// Also the most readCopy reads back, so a full-size copy is compared whole.
constexpr size_t copiedBytes = 64 * 1024;
// The alarm is set once around the visit, so these seconds cover the views under all types of one
// file together, not each view.
constexpr unsigned fileTimeLimitSeconds = 20;
// A short walk ends at whichever comes first, this count or shortTime. Both are tested between
// files, so a file already begun is finished.
constexpr size_t shortFiles = 2000;
constexpr auto shortTime = std::chrono::seconds(3);

// Totals for the closing report and the exit code. A file adds one to files but one view per type,
// so 10 files under six types give 60 views. One view can add several failures, and bytes counts
// what was read from the originals, not each copy.
struct Tally {
    size_t files = 0;
    size_t unreadable = 0;
    size_t views = 0;
    size_t failures = 0;
    size_t emptyFiles = 0;
    uintmax_t bytes = 0;
};

void fail(Tally& tally, const std::string& path, const std::string& what) {
    soak::reportFailure(tally.failures, path, what);
}

// Fills bytes with at most copiedBytes from the start of the file: 100 KiB gives 65536 bytes, a
// 10-byte file gives 10, an empty one gives an empty vector and still true. False means that the
// open failed, and bytes then keeps its old content.
bool readStart(const std::string& path, Bytes& bytes) {
    // O_NOFOLLOW refuses a path whose last part is a link, and O_NONBLOCK keeps the open from
    // waiting if the path is a pipe.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    bytes.resize(copiedBytes);
    size_t got = 0;
    // One read may return less than asked, so reading goes on until the buffer is full or nothing
    // more comes.
    while (got < copiedBytes) {
        const ssize_t n = ::read(fd, bytes.data() + got, copiedBytes - got);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);
    return true;
}

bool writeCopy(const std::string& path, const Bytes& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // An empty file needs no write, as creating it is enough. A partial write counts as a failure.
    const bool ok = bytes.empty() || ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::close(fd);
    return ok;
}

// A copy that cannot be opened comes back empty, so the loss of a non-empty one shows up as a
// change in view.
Bytes readCopy(const std::string& path) {
    Bytes bytes;
    readStart(path, bytes);
    return bytes;
}

// One type: the copy (and its companion) alone in the type's folder, viewed.
void view(const std::string& folder, psgallery::PsFileType type, const Bytes& bytes, const std::string& original,
          Tally& tally) {
    using namespace psgallery;
    const PsFileKind& kind = kindOf(type);
    const std::string listed = "SOAK" + std::string(kind.listedExtension);
    // An empty name means that the type has no companion, and the later steps test for that.
    const std::string companion =
        companionExtension(kind).empty() ? std::string() : "SOAK" + std::string(companionExtension(kind));
    if (!writeCopy(folder + listed, bytes) || (!companion.empty() && !writeCopy(folder + companion, bytes))) {
        fail(tally, original, "cannot write the copy");
        return;
    }
    hl::install();
    if (isPictureLibrary(type)) {
        hl::keys({key::PgDn, key::PgDn, key::PgDn, key::End, key::Left, key::Home, key::Esc, key::Esc});
    } else {
        // Any key per page of the character set, then Esc in the browser.
        for (int page = 0; page < 200; ++page) hl::key(key::Space);
        hl::key(key::Esc);
    }
    const hl::RunResult r = hl::run([] { runProgram(); });
    ++tally.views;
    const std::string as = " as " + listed;
    // Only the first line of the failure text is kept. Without a newline, find gives npos and
    // substr takes it all.
    if (!r.exited)
        fail(tally, original, "psgallery did not end" + as + ": " + r.failure.substr(0, r.failure.find('\n')));
    if (pc::dos::openHandleCount() != 0) fail(tally, original, "a handle was left open" + as);
    const Bytes after = readCopy(folder + listed);
    if (after != bytes) fail(tally, original, "the copy changed" + as);
    if (!companion.empty() && readCopy(folder + companion) != bytes)
        fail(tally, original, "the companion changed" + as);
    // The folders are reused for the next file, so the copies go once they have been compared.
    unlink((folder + listed).c_str());
    if (!companion.empty()) unlink((folder + companion).c_str());
    pc::dos::takeError();
}

}  // namespace

int main(int argc, char** argv) {
    bool brief = false;
    std::vector<std::string> roots;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--short") brief = true;
        else roots.push_back(arg);
    }
    if (roots.empty()) roots = {"/usr/lib"};

    const char* tmp = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp. mkdtemp then replaces the X's in place, so
    // pattern holds the real folder name afterwards.
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/psgallery-soak-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("psgallery_soak: cannot make a temporary folder");
        return 1;
    }
    const std::string work = pattern + "/";
    std::vector<std::string> folders;
    // Folders are added in the order of psFileKinds, because the walk below uses one index for
    // both.
    for (const psgallery::PsFileKind& kind : psgallery::psFileKinds) {
        folders.push_back(work + "type" + std::to_string(static_cast<int>(kind.type)) + "/");
        fs::create_directory(folders.back());
    }
    const std::string home = pc::dos::currentDirectory();
    Tally tally;
    Bytes bytes;
    soak::WalkLimits limits;
    limits.brief = brief;
    limits.briefFiles = shortFiles;
    limits.briefTime = shortTime;
    limits.fileLimitSeconds = fileTimeLimitSeconds;
    // Links are skipped by the walk, so a library with several link names is viewed once. If they
    // were followed, readStart would refuse them and they would count as unreadable.
    limits.followFileLinks = false;
    const soak::WalkResult walk = soak::walkFiles(roots, limits, [&](const std::string& path) {
        if (!readStart(path, bytes)) {
            ++tally.unreadable;
            return;
        }
        for (size_t k = 0; k < psgallery::psFileKinds.size(); ++k) {
            pc::dos::changeDirectory(folders[k]);
            view(folders[k], psgallery::psFileKinds[k].type, bytes, path, tally);
        }
        ++tally.files;
        tally.emptyFiles += bytes.empty();
        tally.bytes += bytes.size();
    });
    const double seconds = walk.seconds;
    // The walk changes the current directory for each type, so the starting one is restored before
    // the temporary tree is removed.
    pc::dos::changeDirectory(home);
    fs::remove_all(work);

    std::printf("psgallery soak: %zu files (%.1f MiB copied) in %.1f s, %.0f files/s, %zu views of the six types\n",
                tally.files, static_cast<double>(tally.bytes) / (1024.0 * 1024.0), seconds,
                seconds > 0 ? static_cast<double>(tally.files) / seconds : 0.0, tally.views);
    std::printf("  empty files %zu, unreadable %zu, failures %zu\n", tally.emptyFiles, tally.unreadable,
                tally.failures);
    if (!walk.slowestFile.empty())
        std::printf("  slowest %.3f s for the six types: %s\n", walk.slowest, walk.slowestFile.c_str());
    if (tally.files == 0) std::printf("  (no readable files: nothing was checked)\n");
    // A run that read no file fails too, so a wrong folder name cannot pass as success.
    return tally.failures == 0 && tally.files > 0 ? 0 : 1;
}
