// psgallery's sessions with every file call failed in turn: browsing, a
// page of pictures and a page of a character set. psgallery reports no file
// errors: whatever fails, it shows what it could read, and the same action
// once more (the failure spent) shows exactly what a clean run shows. It
// quits cleanly, leaks no handle and changes no file. psgallery --export
// names a failed file, ends with status 1 and leaves no partial file.
#include "campaign.hpp"

#include "pc/headless/headless.hpp"
#include "pc/keys.hpp"
#include "pc/pc.hpp"
#include "pc/testing/temp_folder.hpp"
#include "psgallery/browser.hpp"
#include "psgallery/export/export_library.hpp"
#include "psgallery/formats/library_file.hpp"
#include "screen_check.hpp"
#include "support.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <unistd.h>

namespace {

using namespace faults_test;
namespace hl = pc::headless;
using namespace pc::key;
using psgallery::browser;

// ROOT/WORK holds a library of twelve pictures and a character set; ROOT is
// the way back into WORK for a fresh listing when WORK's listing failed.
struct Pictures {
    pc::testing::TempFolder root{"psgallery-faults"};
    std::string work = root.dir() + "WORK/";

    Pictures() {
        std::filesystem::create_directory(work);
        psgallery::testing::writeOldPs(work, "LIB", 12);
        psgallery::testing::writeBytes(work + "BIG.PFN",
                                       psgallery::testing::fontFile(psgallery::PsFileType::OldPsFont, 20, 30));
    }
};

bool inBrowser() { return psgallery::testing::showsText(160 - 4 * 23, 6, "Brightleaf's PS Display", 3, 2); }

// Follows the program: opens the target from the browser, pages, keeps what
// the page shows, goes back; twice. Browsing alone (no target) keeps WORK's
// listing, goes to ROOT and back into WORK, and keeps it again.
struct Driver {
    const Pictures* pictures = nullptr;
    std::string target;  // a file in WORK, or "" to browse only
    std::vector<uint16_t> pageKeys;
    int passes = 0;
    int wanted = 2;
    bool visited = false;                     // browsing: this listing of WORK was kept
    std::vector<std::vector<uint8_t>> shown;  // the screen at the end of each pass
    int moves = 0;
    std::string stuck;

    void next() {
        hl::step([this] { look(); });
    }

    int fileIndex() const {
        for (size_t i = 0; i < browser.fileEntries.size(); ++i)
            if (browser.fileEntries[i].name == target) return static_cast<int>(i);
        return -1;
    }
    int dirIndex(const std::string& name) const {
        for (size_t i = 0; i < browser.dirEntries.size(); ++i)
            if (browser.dirEntries[i] == name) return static_cast<int>(i);
        return -1;
    }

    // Moves the highlight to entry index of the active column; true when
    // it is there.
    bool highlight(bool right, int index) {
        if (browser.rightActive != right) {
            hl::key(right ? Right : Left);
            return false;
        }
        const int at = right ? browser.fileTop + browser.fileRow - 2 : browser.dirTop + browser.dirRow - 2;
        if (at == index) return true;
        hl::key(at < index ? Down : Up);
        return false;
    }

    void look() {
        if (++moves > 200) {
            stuck = "lost in " + browser.currentDirectory;
            hl::key(Esc);  // the browser's way out, wherever it is
            return;
        }
        const std::string work = pictures->work;
        if (!inBrowser()) {
            // A display (the one file of a folder opens at once): back.
            hl::key(Esc);
            next();
            return;
        }
        if (browser.currentDirectory != work) {
            // In ROOT after a failed listing: back into WORK.
            const int sub = dirIndex("WORK/");
            if (sub < 0) {
                stuck = "WORK is not listed in ROOT";
                hl::key(Esc);
                return;
            }
            if (highlight(false, sub)) hl::key(Enter);
            next();
            return;
        }
        if (passes == wanted) {
            hl::key(Esc);  // done: quit from the browser
            next();
            return;
        }
        const int file = target.empty() ? -1 : fileIndex();
        if (target.empty() && !visited) {
            // Browsing: WORK's listing is the pass; then to ROOT and back.
            if (!highlight(false, 0)) {
                next();
                return;
            }
            shown.push_back(hl::cgaPixels());
            ++passes;
            visited = true;
            next();
            return;
        }
        if (file < 0) {
            // Between passes, or the target is not listed: to ROOT and back.
            visited = false;
            if (highlight(false, 0)) hl::key(Enter);
            next();
            return;
        }
        if (!highlight(true, file)) {
            next();
            return;
        }
        hl::key(Enter);
        for (const uint16_t k : pageKeys) hl::key(k);
        hl::step([this] {
            shown.push_back(hl::cgaPixels());
            ++passes;
            hl::key(Esc);
            next();
        });
    }
};

struct Outcome {
    hl::RunResult run;
    Driver driver;
};

// The session's own moves go around the DOS services, so that only the
// program's calls are counted and failed.
Outcome runSession(const Pictures& pictures, const std::string& target, std::vector<uint16_t> pageKeys,
                   int passes = 2) {
    Outcome out;
    char before[PATH_MAX] = {};
    if (getcwd(before, sizeof before) == nullptr || chdir(pictures.work.c_str()) != 0) return out;
    hl::install();
    out.driver.pictures = &pictures;
    out.driver.target = target;
    out.driver.pageKeys = std::move(pageKeys);
    out.driver.wanted = passes;
    out.driver.next();
    out.run = hl::run([] { psgallery::runProgram(); });
    hl::clearScript();
    if (chdir(before) != 0) out.driver.stuck = "cannot go back to " + std::string(before);
    return out;
}

std::string verdict(const Outcome& o, const Outcome& clean, const std::string& fingerprintBefore,
                    const Pictures& pictures, Call kind, const Failure& failure) {
    if (!o.run.exited || o.run.exitCode != 0) return "did not quit cleanly: " + o.run.failure;
    if (pc::dos::openHandleCount() != 0) return std::to_string(pc::dos::openHandleCount()) + " handles left open";
    if (const std::string now = fingerprint(pictures.root.path); now != fingerprintBefore)
        return "the folder changed:\n" + now;
    if (faults::injectedCount() == 0) return "the call was never made: the session is not repeatable";
    const bool silent = failure.errnoValue == EINTR || failure.errnoValue == 0;
    // The start-up directory read wrong starts the browser elsewhere ("/").
    if (failure.lasting || (kind == Call::Directory && !silent)) return "";
    if (!o.driver.stuck.empty()) return o.driver.stuck;
    if (o.driver.shown.size() != 2) return "the action was not done twice";
    if (silent && o.driver.shown.front() != clean.driver.shown.front())
        return "a failure that must not show changed the first screen";
    if (o.driver.shown.back() != clean.driver.shown.back()) return "the action once more showed something else";
    return "";
}

void pictureSession(const char* name, const std::string& target, const std::vector<uint16_t>& pageKeys) {
    Pictures pictures;
    const std::string before = fingerprint(pictures.root.path);
    faults::reset();
    const Outcome clean = runSession(pictures, target, pageKeys);
    ASSERT_TRUE(clean.run.exited) << clean.run.failure;
    ASSERT_EQ(clean.driver.stuck, "");
    ASSERT_EQ(clean.driver.shown.size(), 2u);
    ASSERT_EQ(clean.driver.shown.front(), clean.driver.shown.back());

    std::vector<std::string> problems;
    const Figures figures = campaign(
        // Only the first pass's calls fail: the second must show what a
        // clean run shows.
        std::string("psgallery ") + name, [&] { runSession(pictures, target, pageKeys, 1); },
        [&](Call kind, int64_t, const Failure& failure) {
            const Outcome o = runSession(pictures, target, pageKeys);
            return verdict(o, clean, before, pictures, kind, failure);
        },
        problems);
    figures.print();
    for (const std::string& p : problems) ADD_FAILURE() << p;
}

TEST(Faults, Browse) { pictureSession("browse", "", {}); }
TEST(Faults, PicturePage) { pictureSession("picture page", "LIB.NAM", {PgDn}); }
TEST(Faults, FontPage) { pictureSession("font page", "BIG.PFN", {}); }

// psgallery --export of the library and of the character set: under any
// failure it ends with status 1 and names the file on standard error, or
// with status 0 and every file as a clean run writes it. No file stands
// under a final name unless it is whole, and none is left under another.
struct Exported {
    int status = -1;
    std::string err;
    std::map<std::string, std::string> files;  // the target folder: name -> bytes
};

std::string captured(int fd, const std::function<void()>& run) {
    std::fflush(nullptr);
    char path[] = "/tmp/psgallery-faults-out-XXXXXX";
    const int file = mkstemp(path);
    const int saved = dup(fd);
    dup2(file, fd);
    run();
    std::fflush(nullptr);
    dup2(saved, fd);
    close(saved);
    std::string bytes;
    lseek(file, 0, SEEK_SET);
    char buffer[4096];
    for (ssize_t got; (got = ::read(file, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<size_t>(got));
    close(file);
    unlink(path);
    return bytes;
}

Exported exportOf(const Pictures& pictures, const std::string& listed) {
    namespace fs = std::filesystem;
    const fs::path out = pictures.root.path / "OUT";
    std::error_code ignored;
    fs::remove_all(out, ignored);
    Exported e;
    const psgallery::LibraryChoice choice = psgallery::libraryOfFile(pictures.work + listed);
    e.err =
        captured(2, [&] { captured(1, [&] { e.status = psgallery::exportLibrary(choice, out.string(), false); }); });
    for (const auto& entry : fs::directory_iterator(out, ignored)) {
        std::ifstream in(entry.path(), std::ios::binary);
        e.files[entry.path().filename().string()] =
            std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    fs::remove_all(out, ignored);
    return e;
}

std::string exportVerdict(const Exported& e, const Exported& clean, const Pictures& pictures,
                          const std::string& fingerprintBefore, Call call, const Failure& failure) {
    if (pc::dos::openHandleCount() != 0) return std::to_string(pc::dos::openHandleCount()) + " handles left open";
    if (fingerprint(pictures.root.path) != fingerprintBefore) return "the library's folder changed";
    if (faults::injectedCount() == 0) return "the call was never made: the run is not repeatable";
    // A name file that vanished between the listing and the export is one
    // that is not there: its pictures go out without captions.
    if (call == Call::Stat && failure.errnoValue == ENOENT && (e.status == 0 || e.status == 1)) return "";
    for (const auto& [name, bytes] : e.files) {
        const auto wanted = clean.files.find(name);
        if (wanted == clean.files.end()) return "a file left under another name: " + name;
        if (bytes != wanted->second) return "a file under its final name is not whole: " + name;
    }
    const bool silent = failure.errnoValue == EINTR || failure.errnoValue == 0;
    if (e.status == 0 || silent) {
        if (e.status != 0 || e.files != clean.files)
            return std::string(silent ? "a failure that must not show showed" : "status 0, files missing") +
                   ": status " + std::to_string(e.status) + " " + e.err;
        return "";
    }
    if (e.status != 1) return "status " + std::to_string(e.status);
    const bool named = e.err.find("LIB.") != std::string::npos || e.err.find("BIG.") != std::string::npos ||
                       e.err.find("OUT") != std::string::npos;
    if (!named) return "no file named on standard error: " + e.err;
    return "";
}

void exportSession(const char* name, const std::string& listed, const std::vector<Call>& only) {
    Pictures pictures;
    const std::string before = fingerprint(pictures.root.path);
    faults::reset();
    const Exported clean = exportOf(pictures, listed);
    ASSERT_EQ(clean.status, 0) << clean.err;
    ASSERT_FALSE(clean.files.empty());

    std::vector<std::string> problems;
    const Figures figures = campaign(
        std::string("psgallery --export ") + name, [&] { exportOf(pictures, listed); },
        [&](Call call, int64_t, const Failure& failure) {
            return exportVerdict(exportOf(pictures, listed), clean, pictures, before, call, failure);
        },
        problems, only);
    figures.print();
    for (const std::string& p : problems) ADD_FAILURE() << p;
}

// The export's own files: made, written, closed, moved into place.
const std::vector<Call> writing = {Call::Write, Call::Close, Call::MakeDirectory, Call::Rename, Call::Remove};
// The library or character set read for it.
const std::vector<Call> reading = {Call::Open,      Call::Read,     Call::Seek,     Call::Stat,
                                   Call::FindFirst, Call::FindNext, Call::Directory};

TEST(Faults, ExportWritesPictures) { exportSession("of a library, writing", "LIB.NAM", writing); }
TEST(Faults, ExportWritesAFont) { exportSession("of a character set, writing", "BIG.PFN", writing); }
TEST(Faults, ExportReadsPictures) { exportSession("of a library, reading", "LIB.NAM", reading); }
TEST(Faults, ExportReadsAFont) { exportSession("of a character set, reading", "BIG.PFN", reading); }

}  // namespace
