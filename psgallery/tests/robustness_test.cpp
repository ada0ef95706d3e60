// Damaged and hostile input: every type truncated, empty or random, counts
// far beyond the file, fonts pointing anywhere, huge and unreadable
// directories, names that are not UTF-8. Nothing may crash, hang or change.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "in_directory.hpp"
#include "pc/dos.hpp"
#include "pc/headless/headless.hpp"
#include "pc/keys.hpp"
#include "psgallery/browser.hpp"
#include "psgallery/formats/library_file.hpp"
#include "screen_check.hpp"

namespace psgallery {
namespace {

namespace hl = pc::headless;
namespace key = pc::key;
using testing::Bytes;
using enum PsFileType;

// Feeds damaged files, crowded directories and odd names to the program and checks that it ends in
// order, lists what it should and leaves the files alone. InDirectory supplies a fresh current
// directory for each test; viewAndLeave then runs the whole program on the one file placed there.
// Other tests call scanDirectory themselves and inspect the shared browser state, or let the
// script run dry so that the last display stays on screen to be examined.
class BadInput : public testing::InDirectory {
protected:
    // Opens the only file there, pages through it and leaves.
    void viewAndLeave(const std::string& what) {
        hl::install();
        // One script serves both kinds of display: the movement keys page through pictures, the
        // spaces answer a font's prompts, and there are more Escs than leaving takes.
        hl::keys({key::End, key::PgUp, key::Right, key::Down, key::Space, key::Space, key::Space});
        hl::keys({key::Esc, key::Esc, key::Esc, key::Esc});
        const hl::RunResult r = runProgram();
        EXPECT_TRUE(r.exited) << what << ": " << r.failure;
        // A file left open on some early way out would show here.
        EXPECT_EQ(pc::dos::openHandleCount(), 0) << what;
    }
};

TEST_F(BadInput, EveryTypeTruncatedEmptyOrRandom) {
    // The fixed seed makes the noise the same on every run, so a failure can be repeated.
    std::mt19937 random(1234);
    const auto noise = [&](size_t size) {
        Bytes bytes(size);
        for (auto& b : bytes) b = static_cast<uint8_t>(random());
        return bytes;
    };
    Bytes goodFont = testing::fontFile(PsFileType::OldPsFont, 16, 16);
    // Used for all four picture extensions, so the types with another layout read a well-formed
    // file of the wrong kind.
    Bytes goodPog = testing::libraryHeader(3);
    const Bytes records = testing::pictureRecords(3, 572, 0);
    goodPog.insert(goodPog.end(), records.begin(), records.end());
    const char* extensions[] = {".NAM", ".POG", ".PNG", ".SHP", ".PFN", ".PNF"};
    for (const char* ext : extensions) {
        const std::string ex(ext);
        const Bytes good = (ex == ".PFN" || ex == ".PNF") ? goodFont : goodPog;
        // Four cuts of a good file, from empty to one byte short, then noise. The font tables end
        // at byte 384, so 383 stops one byte before that and 400 leaves only 16 bytes of glyph
        // data; 70000 is more than 16 bits can count.
        const std::vector<Bytes> contents = {
            {},
            Bytes(good.begin(), good.begin() + 5),
            Bytes(good.begin(), good.begin() + 400),
            Bytes(good.begin(), good.end() - 1),
            noise(1),
            noise(383),
            noise(700),
            noise(20000),
            noise(70000),
        };
        for (size_t i = 0; i < contents.size(); ++i) {
            clearDirectory();
            testing::writeBytes(dir + "X" + ex, contents[i]);
            // Taking the contents three places on gives the name file a data file damaged in a
            // different way: content 0 is paired with 3, content 8 with 2.
            if (ex == ".NAM") testing::writeBytes(dir + "X.DAT", contents[(i + 3) % contents.size()]);
            viewAndLeave("X" + ex + " content " + std::to_string(i));
            EXPECT_EQ(testing::readBytes(dir + "X" + ex), contents[i]) << ex << " content " << i;
        }
    }
}

TEST_F(BadInput, AHeaderCountFarBeyondTheFile) {
    // The largest count 16 bits can hold, over only two records.
    Bytes pog = testing::libraryHeader(65535);
    const Bytes two = testing::pictureRecords(2, 572, 0);
    pog.insert(pog.end(), two.begin(), two.end());
    testing::writeBytes(dir + "BIG.POG", pog);
    // End goes to the last pictures, far past the two real records. With no Esc queued the script
    // runs dry there and the display can be examined.
    hl::keys({key::End});
    const hl::RunResult r = runProgram();
    ASSERT_TRUE(r.scriptRanDry) << r.failure;
    EXPECT_TRUE(testing::showsText(44, 1, "BIG:  65535 images", 0, 2));
    // Records past the end show a blank caption and a white picture.
    EXPECT_TRUE(testing::showsText(44, 13, std::string(11, ' '), 3, 2));
    // The picture is 88 by 52 pixels at (44,21), so x runs to 131 and y to 72.
    for (int y = 21; y < 73; ++y)
        for (int x = 44; x < 132; ++x) ASSERT_EQ(pc::cgaPixel(x, y), 3);
    viewAndLeave("huge count");
}

TEST_F(BadInput, FontOffsetsPointingAnywhere) {
    std::mt19937 random(99);
    for (int round = 0; round < 20; ++round) {
        Bytes font = testing::fontFile(round % 2 ? PsFileType::NewPsFont : PsFileType::OldPsFont, 24, 24);
        // One entry for each of the characters 32 to 126. The tables fill bytes 4 to 98, 99 to 193
        // and, at two bytes each, 194 to 383. The file keeps its length, so random entries may
        // point beyond its end.
        for (int i = 0; i < 95; ++i) {
            font[4 + i] = static_cast<uint8_t>(random());
            font[99 + i] = static_cast<uint8_t>(random());
            font[194 + 2 * i] = static_cast<uint8_t>(random());
            font[195 + 2 * i] = static_cast<uint8_t>(random());
        }
        // The font must be the only file there, because the program then opens it at start-up
        // without any choice being made.
        clearDirectory();
        testing::writeBytes(dir + (round % 2 ? "F.PNF" : "F.PFN"), font);
        viewAndLeave("font round " + std::to_string(round));
    }
}

TEST_F(BadInput, TheCapsLimitTheListsNotTheSearch) {
    // 120 subdirectories sort before the one library: it is still found.
    for (int i = 0; i < 120; ++i) ASSERT_EQ(mkdir((dir + "A" + std::to_string(1000 + i)).c_str(), 0755), 0);
    testing::writeOldPs(dir, "ZOO", 2);
    scanDirectory(dir);
    // The directory list is full, but the scan must still have gone on to reach ZOO.
    EXPECT_EQ(browser.dirEntries.size(), static_cast<size_t>(maxDirEntries));
    ASSERT_EQ(browser.fileEntries.size(), 1u);
    EXPECT_EQ(browser.fileEntries[0].name, "ZOO.NAM");
}

TEST_F(BadInput, TenThousandEntries) {
    std::vector<std::string> names;
    for (int i = 0; i < 10000; ++i) {
        const std::string n = std::to_string(i);
        // Every tenth entry is a directory: 1000 of them among 9000 files.
        if (i % 10 == 0) {
            ASSERT_EQ(mkdir((dir + "D" + n).c_str(), 0755), 0);
        } else {
            // Numbers written backwards, so creation order is not name order.
            std::string name = "F" + std::string(n.rbegin(), n.rend()) + ".NAM";
            testing::writeBytes(dir + name, {});
            names.push_back(name);
        }
    }
    // Sorted before it is cut, so the list must hold the first names in order and not the first
    // ones the scan happened to meet.
    std::sort(names.begin(), names.end());
    names.resize(maxFileEntries);
    scanDirectory(dir);
    EXPECT_EQ(browser.dirEntries.size(), static_cast<size_t>(maxDirEntries));
    std::vector<std::string> listed;
    for (const FileEntry& entry : browser.fileEntries) listed.push_back(entry.name);
    EXPECT_EQ(listed, names);
    // Goes to the end of the full file list, then across to the directories and to the end of
    // those.
    hl::keys({key::End, key::PgUp, key::Left, key::End, key::Esc});
    const hl::RunResult r = runProgram();
    EXPECT_TRUE(r.exited) << r.failure;
}

TEST_F(BadInput, AnUnreadableDirectoryListsNothing) {
    ASSERT_EQ(mkdir((dir + "LOCKED").c_str(), 0755), 0);
    testing::writeOldPs(dir + "LOCKED/", "HIDDEN", 1);
    ASSERT_EQ(chmod((dir + "LOCKED").c_str(), 0), 0);
    // The unprivileged user has to pass through this directory to reach LOCKED.
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    // Mode bits do not stop root, so the run is made without its rights. All conditions are folded
    // into the one result that comes back.
    const bool listsNothing = testing::asUnprivileged([this] {
        // Crosses to the directory list, steps past [PrevDir] and enters LOCKED.
        hl::keys({key::Left, key::Down, key::Enter});
        const hl::RunResult r = runProgram();
        return r.scriptRanDry && browser.currentDirectory == dir + "LOCKED/" && browser.fileEntries.empty() &&
               browser.dirEntries == std::vector<std::string>{"[PrevDir]"} && testing::showsText(220, 80, "No", 0, 3);
    });
    // Access is restored so that the temporary folder can be emptied and removed.
    chmod((dir + "LOCKED").c_str(), 0755);
    EXPECT_TRUE(listsNothing);
}

TEST_F(BadInput, NonUtf8NamesShowQuestionMarks) {
    testing::writeOldPs(dir, "ok", 1);
    testing::writeOldPs(dir, "bad\xff\xfe", 2);
    // C3h opens a two-byte sequence that 28h cannot continue, so a directory name is malformed
    // too.
    ASSERT_EQ(mkdir((dir + "d\xc3\x28").c_str(), 0755), 0);
    // The odd name sorts first; it opens with its own companion.
    hl::keys({key::Enter});
    const hl::RunResult r = runProgram();
    ASSERT_TRUE(r.scriptRanDry) << r.failure;
    EXPECT_TRUE(testing::showsText(44, 1, "bad??:  2 images", 0, 2));
    EXPECT_TRUE(testing::showsPicture(44, 21, 1));
}

}  // namespace
}  // namespace psgallery
