/*
 * Checks the DOS-like services of pc::dos on real files in temporary folders, along with the
 * translation of errno values and the resolving of paths. A service that fails leaves a pending
 * code, which the tests fetch with takeError right after the call, before another service can set
 * its own. The attribute tests share a fixture that builds one folder of mixed entries and lists
 * it through findFirst and findNext. The counters of the fault layer serve here to show how many
 * stat calls a search costs.
 */
#include "pc/dos.hpp"
#include "pc/dos_faults.hpp"
#include "pc/testing/temp_folder.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace dos = pc::dos;

TEST(DosErrors, ErrnoMapsToTheDosCodeOfTheSameMeaning) {
    const struct {
        int errnoValue;
        int16_t code;
    } cases[] = {
        {ENOTDIR, 3},     {ENAMETOOLONG, 3}, {EACCES, 5},   {EPERM, 5},   {EMFILE, 4}, {ENFILE, 4},
        {EBADF, 6},       {ENOMEM, 8},       {EINVAL, 12},  {EROFS, 150}, {EIO, 100},  {ENOSPC, 101},
        {ENOMEDIUM, 152}, {ENXIO, 152},      {ENODEV, 152}, {EFBIG, 242}, {0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dos::codeForErrno(c.errnoValue, "/tmp/x"), c.code) << "errno " << c.errnoValue;
    // An errno with no code of its own stays apart from the DOS code of the
    // same number: EXDEV is 18, and 18 is "no more files".
    const int16_t crossDevice = dos::codeForErrno(EXDEV, "/tmp/x");
    EXPECT_NE(crossDevice, dos::errNoMoreFiles);
    EXPECT_EQ(dos::errnoOfUnlisted(crossDevice), EXDEV);
    // Gives 0 for a real DOS code, so a caller can tell the two kinds apart.
    EXPECT_EQ(dos::errnoOfUnlisted(dos::errNoMoreFiles), 0);

    // A missing file is 2; a missing directory on the way is 3.
    EXPECT_EQ(dos::codeForErrno(ENOENT, "/tmp/no-such-file-here"), 2);
    // ENOENT alone does not say which part is missing, so the result depends on the directory in
    // the path: /tmp exists and gives 2, this one does not and gives 3.
    EXPECT_EQ(dos::codeForErrno(ENOENT, "/no-such-directory-here/file"), 3);
}

TEST(DosPaths, NormaliseResolvesLikeAShellsCd) {
    // Ends in a slash, as the cases below append names to it directly.
    const std::string home = dos::homeDirectory();
    // The base counts as a directory with or without its closing slash. The result ends in a slash
    // when the path is empty or ends in "/", "." or "..", because it then names a directory:
    // "a/b/.." in "/" gives "/a/". Going up from the root stays at the root, and "~" means the
    // home directory just at the start, alone or before a slash.
    const struct {
        const char* path;
        const char* base;
        std::string expected;
    } cases[] = {
        {"notes.txt", "/home/ann/", "/home/ann/notes.txt"},
        {"notes.txt", "/home/ann", "/home/ann/notes.txt"},
        {"../bob/x", "/home/ann/", "/home/bob/x"},
        {"..", "/home/ann/", "/home/"},
        {"..", "/", "/"},
        {"../../../..", "/home/ann/", "/"},
        {".", "/home/ann/", "/home/ann/"},
        {"./a/./b/.", "/", "/a/b/"},
        {"a/b/..", "/", "/a/"},
        {"", "/home/ann/", "/home/ann/"},
        {"/", "/home/ann/", "/"},
        {"//usr///share//", "/home/", "/usr/share/"},
        {"/usr/./lib/../share", "/", "/usr/share"},
        {"sub/", "/tmp/", "/tmp/sub/"},
        {"~", "/tmp/", home},
        {"~/docs/a.txt", "/tmp/", home + "docs/a.txt"},
        {"~/../x", "/tmp/", dos::normalisePath(home + "../x", "/")},
        {"~ann/x", "/tmp/", "/tmp/~ann/x"},  // no user lookup: a name like any other
        {"a~/b", "/tmp/", "/tmp/a~/b"},
    };
    for (const auto& c : cases) EXPECT_EQ(dos::normalisePath(c.path, c.base), c.expected) << c.path << " in " << c.base;
}

// A directory holding one entry of each kind the attribute bits tell apart.
class DosAttributes : public testing::Test {
protected:
    pc::testing::TempFolder folder{"pc-dos-test"};
    // Declared after folder, because members are initialised in that order and this one reads it.
    std::string dir = folder.dir();

    void SetUp() override {
        ASSERT_TRUE(folder.made());
        write("plain.txt", 0644);
        write(".hidden", 0644);
        write("readonly.txt", 0444);
        ASSERT_EQ(mkdir((dir + "sub").c_str(), 0755), 0);
        ASSERT_EQ(mkdir((dir + ".hiddendir").c_str(), 0755), 0);
        ASSERT_EQ(mkfifo((dir + "fifo").c_str(), 0644), 0);
        ASSERT_EQ(symlink((dir + "sub").c_str(), (dir + "linkdir").c_str()), 0);
        ASSERT_EQ(symlink((dir + "nowhere").c_str(), (dir + "broken").c_str()), 0);
    }

    // The umask may take bits away from the mode given to open, so chmod sets it again: 0644 under
    // a umask of 077 would end as 0600. A 0444 file can still be written here, since the mode of a
    // new file does not limit the descriptor that created it.
    void write(const char* name, mode_t mode) {
        const int fd = ::open((dir + name).c_str(), O_CREAT | O_WRONLY, mode);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "x", 1), 1);
        ::close(fd);
        ::chmod((dir + name).c_str(), mode);
    }

    // Returns the names in the order the search gives them. The DOS pattern "*.*" also matches
    // names without a dot, such as "sub".
    std::vector<std::string> search(uint8_t mask) {
        std::vector<std::string> names;
        dos::Search s;
        for (int16_t code = dos::findFirst(dir + "*.*", mask, s); code == 0; code = dos::findNext(s)) {
            names.push_back(s.found.name);
        }
        // Tells a listing that reached its end from one that an error stopped.
        EXPECT_EQ(dos::takeError(), dos::errNoMoreFiles);
        return names;
    }
};

TEST_F(DosAttributes, EachKindOfEntryGetsItsBits) {
    // The bits add up: 0x21 is an archive file (0x20) that is read-only (0x01), and 0x12 a
    // directory (0x10) that is hidden (0x02). A link takes the bits of its target, while a broken
    // one gets 0x04, like the fifo.
    const struct {
        const char* name;
        uint8_t attr;
    } cases[] = {
        {"plain.txt", 0x20},  {".hidden", 0x22}, {"readonly.txt", 0x21}, {"sub", 0x10},
        {".hiddendir", 0x12}, {"fifo", 0x04},    {"linkdir", 0x10},      {"broken", 0x04},
    };
    for (const auto& c : cases) {
        // A start value that no case expects, so a call that leaves attr untouched is noticed.
        uint8_t attr = 0xFF;
        EXPECT_TRUE(dos::attributesOf(dir + c.name, attr)) << c.name;
        EXPECT_EQ(attr, c.attr) << c.name;
    }
    uint8_t attr = 0;
    EXPECT_FALSE(dos::attributesOf(dir + "missing", attr));
    EXPECT_EQ(dos::takeError(), dos::errFileNotFound);
}

TEST_F(DosAttributes, SearchMasksChooseWhatIsListed) {
    using V = std::vector<std::string>;
    // The mask adds kinds to the ordinary files, which are always listed. Being read-only does not
    // keep a file out, but being hidden does.
    EXPECT_EQ(search(0), (V{"plain.txt", "readonly.txt"}));
    EXPECT_EQ(search(dos::attrDirectory), (V{"linkdir", "plain.txt", "readonly.txt", "sub"}));
    // .hiddendir needs both bits: with the directory bit alone it stayed out above.
    EXPECT_EQ(search(dos::attrDirectory | dos::attrHidden),
              (V{".hidden", ".hiddendir", "linkdir", "plain.txt", "readonly.txt", "sub"}));
    EXPECT_EQ(search(dos::attrAnyFile),
              (V{".hidden", ".hiddendir", "broken", "fifo", "linkdir", "plain.txt", "readonly.txt", "sub"}));

    dos::Search s;
    EXPECT_EQ(dos::findFirst(dir + "nothing*.zz", dos::attrAnyFile, s), dos::errNoMoreFiles);
    EXPECT_EQ(dos::findFirst(dir + "missing/*.*", dos::attrAnyFile, s), dos::errPathNotFound);
    EXPECT_EQ(dos::findFirst(dir + "readonly.txt", 0, s), 0);
    EXPECT_EQ(s.found.attr, 0x21);
    EXPECT_EQ(s.found.size, 1);
}

// The directory record tells directories and special files apart without a
// stat; regular files need one for their read-only bit, links one to follow
// and a broken link one more.
TEST_F(DosAttributes, SearchStatsOnlyWhatTheBitsNeed) {
    namespace faults = pc::dos::faults;
    faults::reset();
    search(dos::attrAnyFile);
    // Three regular files, one link to a directory and two calls for the broken link make 6.
    EXPECT_EQ(faults::callCount(faults::Call::Stat), 3 + 1 + 2);
    faults::reset();
    search(0);
    // Without the hidden bit .hidden is passed over by its name, so two regular files are left.
    // The links still cost their calls, as a link may lead to an ordinary file: 2 + 1 + 2 = 5.
    EXPECT_EQ(faults::callCount(faults::Call::Stat), 2 + 1 + 2);
}

}  // namespace

namespace {

TEST(DosFiles, CreateNewAndRenameNeverReplace) {
    pc::testing::TempFolder folder{"pc-dos-rename"};
    const std::string dir = folder.dir();
    const dos::Handle h = dos::createNew(dir + "a");
    ASSERT_NE(h, dos::noHandle);
    ASSERT_EQ(dos::write(h, "new", 3), 3);
    ASSERT_TRUE(dos::close(h));
    EXPECT_EQ(dos::createNew(dir + "a"), dos::noHandle);
    EXPECT_EQ(dos::takeError(), dos::errAccessDenied);

    const dos::Handle old = dos::create(dir + "b");
    ASSERT_EQ(dos::write(old, "old", 3), 3);
    ASSERT_TRUE(dos::close(old));
    // With false the rename must fail when the target exists and leave the source where it was.
    // With true, further down, it replaces the target.
    EXPECT_FALSE(dos::rename(dir + "a", dir + "b", false));
    EXPECT_EQ(dos::takeError(), dos::errAccessDenied);
    EXPECT_TRUE(dos::findExact(dir + "a"));
    EXPECT_TRUE(dos::rename(dir + "a", dir + "c", false));
    EXPECT_FALSE(dos::findExact(dir + "a"));
    EXPECT_TRUE(dos::rename(dir + "c", dir + "b", true));
    dos::DirEntry entry;
    ASSERT_TRUE(dos::findExact(dir + "b", &entry));
    EXPECT_EQ(entry.size, 3);
    EXPECT_TRUE(dos::removeFile(dir + "b"));
    EXPECT_FALSE(dos::removeFile(dir + "b"));
    EXPECT_EQ(dos::takeError(), dos::errFileNotFound);

    EXPECT_TRUE(dos::makeDirectory(dir + "sub"));
    EXPECT_FALSE(dos::makeDirectory(dir + "sub"));
    EXPECT_EQ(dos::takeError(), dos::errAccessDenied);
    EXPECT_FALSE(dos::makeDirectory(dir + "missing/sub"));
    EXPECT_EQ(dos::takeError(), dos::errPathNotFound);
    // The refused createNew must not have left a handle behind either.
    EXPECT_EQ(dos::openHandleCount(), 0);
}

}  // namespace
