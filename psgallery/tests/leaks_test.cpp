// Nothing leaks and nothing is written: a thousand displays opened and
// closed leave as many descriptors as before, and browsing a tree of
// libraries of every kind leaves every file byte for byte as it was and
// makes none.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "hash_tree.hpp"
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

int openDescriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

// count pictures of a library kind: the data file's bytes and the name file's.
Bytes dataFile(PsFileType type, int count) {
    switch (type) {
    case OldPs: return testing::pictureRecords(count, 572, 0);
    case PMaster: return testing::pictureRecords(count, 577, 4);
    default: {
        Bytes bytes = testing::libraryHeader(static_cast<uint16_t>(count));
        const Bytes records = testing::pictureRecords(count, 572, 0);
        bytes.insert(bytes.end(), records.begin(), records.end());
        return bytes;
    }
    }
}

std::string listedName(const std::string& base, PsFileType type) {
    return base + std::string(kindOf(type).listedExtension);
}
std::string companionName(const std::string& base, PsFileType type) {
    return base + std::string(type == OldPs ? kindOf(type).dataExtension : kindOf(type).nameExtension);
}
const Bytes& listedPart(PsFileType type, const Bytes& data, const Bytes& names) { return type == OldPs ? names : data; }
const Bytes& companionPart(PsFileType type, const Bytes& data, const Bytes& names) {
    return type == OldPs ? data : names;
}

using NoLeaks = testing::InDirectory;

TEST_F(NoLeaks, ThousandsOfDisplaysLeaveNoDescriptorOpen) {
    // One library alone in each folder, so psgallery opens it at start-up.
    std::vector<std::string> folders;
    for (const PsFileKind& kind : psFileKinds) {
        const PsFileType type = kind.type;
        const std::string folder = dir + "T" + std::to_string(static_cast<int>(type)) + "/";
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        if (isPictureLibrary(type)) {
            const Bytes data = dataFile(type, 30);
            const Bytes names = testing::nameFile(30);
            testing::writeBytes(folder + listedName("LIB", type), listedPart(type, data, names));
            testing::writeBytes(folder + companionName("LIB", type), companionPart(type, data, names));
        } else {
            testing::writeBytes(folder + listedName("SET", type), testing::fontFile(type, 24, 24));
        }
        folders.push_back(folder);
    }
    const std::string lone = dir + "LONE/";  // without its name file
    ASSERT_EQ(mkdir(lone.c_str(), 0755), 0);
    testing::writeBytes(lone + "LONE.PNG", dataFile(HiresPs, 12));
    folders.push_back(lone);

    const int descriptors = openDescriptors();
    const int32_t handles = pc::dos::openHandleCount();
    for (int i = 0; i < 1000; ++i) {
        const int which = i % 5;
        const std::string& folder = which == 4 ? lone : folders[which];
        ASSERT_TRUE(pc::dos::changeDirectory(folder));
        hl::install();
        // Some views are left at once, some after paging.
        if (i % 3 == 0) hl::keys({key::PgDn, key::End, key::Up});
        hl::keys({key::Esc, key::Esc});
        const hl::RunResult r = runProgram();
        ASSERT_TRUE(r.exited) << "view " << i << ": " << r.failure;
    }
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(pc::dos::changeDirectory(folders[4 + i % 2]));
        hl::install();
        // Esc at the first prompt, or every page answered.
        if (i % 4 == 0) hl::keys({key::Esc, key::Esc});
        else hl::keys({key::Space, key::Space, key::Space, key::Space, key::Space, key::Esc});
        const hl::RunResult r = runProgram();
        ASSERT_TRUE(r.exited) << "font view " << i << ": " << r.failure;
    }
    ASSERT_TRUE(pc::dos::changeDirectory(dir));
    EXPECT_EQ(openDescriptors(), descriptors);
    EXPECT_EQ(pc::dos::openHandleCount(), handles);
}

// A tree of every kind of library, each in the states a user's disk holds.
struct Library {
    std::string base;
    int pictures;
    bool empty = false;  // both files 0 bytes
    bool lone = false;   // the companion file is missing
    bool readOnly = false;
    int cutBytes = 0;  // taken off the data file (a third of it off the name file)
};

TEST_F(NoLeaks, ViewingEveryKindChangesNoFile) {
    const std::vector<std::string> kindFolders{"FONTS", "HIRES", "NEW", "OLD", "PMASTER"};  // as listed
    const PsFileType typeOf[] = {None, HiresPs, NewPs, OldPs, PMaster};
    // In their listed order.
    const std::vector<Library> libraries{
        {"EMPTY", 0, true},
        {"GOOD", 12},
        {"LONE", 10, false, true},
        {"RO", 12, false, false, true},
        {"TRUNC", 20, false, false, false, 900},
    };
    std::map<std::pair<size_t, size_t>, int> shownCounts;
    for (size_t k = 1; k < kindFolders.size(); ++k) {
        const PsFileType type = typeOf[k];
        const std::string folder = dir + kindFolders[k] + "/";
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        for (size_t row = 0; row < libraries.size(); ++row) {
            const Library& lib = libraries[row];
            Bytes data = lib.empty ? Bytes{} : dataFile(type, lib.pictures);
            Bytes names = lib.empty ? Bytes{} : testing::nameFile(lib.pictures);
            data.resize(data.size() - std::min<size_t>(data.size(), lib.cutBytes));
            names.resize(names.size() - std::min<size_t>(names.size(), lib.cutBytes / 3));
            // Old PS lists its name file, so its lone library lacks the data file.
            testing::writeBytes(folder + listedName(lib.base, type), listedPart(type, data, names));
            if (!lib.lone)
                testing::writeBytes(folder + companionName(lib.base, type), companionPart(type, data, names));
            if (lib.readOnly) {
                chmod((folder + listedName(lib.base, type)).c_str(), 0444);
                chmod((folder + companionName(lib.base, type)).c_str(), 0444);
            }
            const bool counted = type == NewPs || type == HiresPs;
            const int recordSize = type == PMaster ? 577 : 572;
            shownCounts[{k, row}] = lib.lone && type == OldPs ? 0
                                    : counted                 ? (data.size() >= 10 ? lib.pictures : 0)
                                                              : static_cast<int>(data.size()) / recordSize;
        }
        // A data file whose name file is gone is not listed and not touched.
        if (type == OldPs) testing::writeBytes(folder + "ORPHAN.DAT", dataFile(OldPs, 2));
        // A real photo is an ordinary image: not listed, not touched.
        if (type == HiresPs) {
            Bytes photo{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
            photo.resize(3000, 0x5A);
            testing::writeBytes(folder + "PHOTO.PNG", photo);
        }
    }
    const std::string fonts = dir + "FONTS/";
    ASSERT_EQ(mkdir(fonts.c_str(), 0755), 0);
    const Bytes oldSet = testing::fontFile(OldPsFont, 16, 16);
    const Bytes newSet = testing::fontFile(NewPsFont, 24, 24);
    testing::writeBytes(fonts + "CUT.PFN", Bytes(oldSet.begin(), oldSet.begin() + 400));
    testing::writeBytes(fonts + "EMPTY.PNF", {});
    testing::writeBytes(fonts + "NEWSET.PNF", newSet);
    testing::writeBytes(fonts + "OLDSET.PFN", oldSet);
    testing::writeBytes(fonts + "RO.PFN", oldSet);
    chmod((fonts + "RO.PFN").c_str(), 0444);
    const std::vector<std::pair<std::string, PsFileType>> fontFiles{
        {"CUT", OldPsFont}, {"EMPTY", NewPsFont}, {"NEWSET", NewPsFont}, {"OLDSET", OldPsFont}, {"RO", OldPsFont}};

    const testing::Hashes before = testing::hashTree(dir);
    // Each library: from the top folder into its kind's folder, to its row,
    // opened and paged; the run ends there with the display on the screen.
    for (size_t k = 0; k < kindFolders.size(); ++k) {
        const size_t rows = k == 0 ? fontFiles.size() : libraries.size();
        for (size_t row = 0; row < rows; ++row) {
            hl::install();
            for (size_t d = 0; d <= k; ++d) hl::key(key::Down);  // past [PrevDir]
            hl::keys({key::Enter, key::Right});
            for (size_t r = 0; r < row; ++r) hl::key(key::Down);
            hl::key(key::Enter);
            // A character set stays at its first prompt.
            if (k != 0) hl::keys({key::PgDn, key::PgDn, key::End, key::Home, key::Right});
            const hl::RunResult r = runProgram();
            ASSERT_TRUE(r.scriptRanDry) << r.failure;
            EXPECT_EQ(pc::dos::openHandleCount(), 0);
            if (k == 0) {
                const std::string title =
                    fontFiles[row].first + "  " + std::string(kindOf(fontFiles[row].second).typeName);
                EXPECT_TRUE(testing::showsText(160 - 4 * static_cast<int>(title.size()), 16, title, 2, 0)) << title;
            } else {
                const std::string title =
                    libraries[row].base + ":  " + std::to_string(shownCounts[{k, row}]) + " images";
                EXPECT_TRUE(testing::showsText(44, 1, title, 0, 2)) << kindFolders[k] << " " << title;
            }
        }
    }
    EXPECT_EQ(testing::hashTree(dir), before);
    // The photo is not listed among the hires PS libraries.
    scanDirectory(dir + "HIRES/");
    for (const FileEntry& entry : browser.fileEntries) EXPECT_NE(entry.name, "PHOTO.PNG");
    EXPECT_EQ(browser.fileEntries.size(), libraries.size());
}

}  // namespace
}  // namespace psgallery
