// The DOS services under the test layer: failed calls give the DOS code of
// their errno and leak nothing, EINTR is never seen, memory files behave as
// files on the disk do.
#include "pc/dos_faults.hpp"
#include "pc/dos.hpp"
#include "pc/testing/temp_folder.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace dos = pc::dos;
namespace faults = pc::dos::faults;
using faults::Call;

// A folder on the disk with a five-byte a.txt and an empty sub. The constructor resets the fault
// layer last, so its own calls are not in the counts a test reads. The destructor's body runs
// before the members are destroyed, so a fault left armed is gone before the folder is.
struct Folder {
    pc::testing::TempFolder folder{"pc-dos-faults"};
    std::string dir = folder.dir();

    Folder() {
        const dos::Handle h = dos::create(dir + "a.txt");
        dos::write(h, "hello", 5);
        dos::close(h);
        dos::makeDirectory(dir + "sub");
        faults::reset();
    }
    ~Folder() { faults::reset(); }
};

// One service per kind of call; true when it succeeded.
struct Operation {
    const char* name;
    Call kind;
    std::function<bool(const std::string& dir)> run;
};

// Asks for 8 bytes of a 5-byte file. A count below the one asked for means the end of the file
// just when no error is pending, hence the look at peekError. The function serves both the open
// and the read row, which differ in the call that is made to fail.
bool readA(const std::string& dir) {
    const dos::Handle h = dos::open(dir + "a.txt", dos::OpenMode::Read);
    if (h == dos::noHandle) return false;
    char buffer[8] = {};
    const bool ok = dos::read(h, buffer, 8) == 5 && dos::peekError() == 0;
    dos::close(h);
    return ok;
}

bool seekA(const std::string& dir) {
    const dos::Handle h = dos::open(dir + "a.txt", dos::OpenMode::Read);
    const bool ok = dos::seek(h, 2);
    dos::close(h);
    return ok;
}

bool writeB(const std::string& dir) {
    const dos::Handle h = dos::create(dir + "b.txt");
    const bool ok = dos::write(h, "abc", 3) == 3 && dos::peekError() == 0;
    dos::close(h);
    return ok;
}

// The result is that of close itself. The handle must be given up even when close reports a
// failure, which the tests check through openHandleCount.
bool closeA(const std::string& dir) { return dos::close(dos::open(dir + "a.txt", dos::OpenMode::Read)); }

// findFirst makes the FindNext calls too, so a fault in either kind shows in its return value.
// That is why one function serves both rows.
bool listAll(const std::string& dir) {
    dos::Search s;
    return dos::findFirst(dir + "*.*", dos::attrDirectory, s) == 0;
}

const Operation operations[] = {
    {"open", Call::Open, readA},
    {"read", Call::Read, readA},
    {"seek", Call::Seek, seekA},
    {"write", Call::Write, writeB},
    {"close", Call::Close, closeA},
    {"find-first", Call::FindFirst, listAll},
    {"find-next", Call::FindNext, listAll},
    {"make-directory", Call::MakeDirectory, [](const std::string& d) { return dos::makeDirectory(d + "new"); }},
    {"rename", Call::Rename, [](const std::string& d) { return dos::rename(d + "a.txt", d + "c.txt", false); }},
    {"remove", Call::Remove, [](const std::string& d) { return dos::removeFile(d + "a.txt"); }},
    {"directory", Call::Directory, [](const std::string& d) { return dos::changeDirectory(d); }},
};

TEST(DosFaults, FailedCallGivesErrnoCodeNoLeak) {
    // EXDEV stands for the errno values that have no DOS code of their own; they must make the
    // service fail like the others.
    const struct { int errnoValue; } errors[] = {{EIO}, {EACCES}, {ENOSPC}, {EXDEV}};
    const std::string start = dos::currentDirectory();
    for (const Operation& op : operations) {
        for (const auto& e : errors) {
            Folder f;
            faults::failCall(op.kind, 1, e.errnoValue);
            EXPECT_FALSE(op.run(f.dir)) << op.name << " errno " << e.errnoValue;
            // Shows that the armed fault was really met, so the failure above did not come from
            // something else.
            EXPECT_EQ(faults::injectedCount(), 1) << op.name;
            EXPECT_EQ(dos::openHandleCount(), 0) << op.name;
            dos::changeDirectory(start);
        }
    }
}

TEST(DosFaults, TheCodeIsPendingRightAfterTheFailedCall) {
    Folder f;
    const dos::Handle h = dos::open(f.dir + "a.txt", dos::OpenMode::Read);
    char buffer[8];
    faults::failCall(Call::Read, 1, EIO);
    EXPECT_EQ(dos::read(h, buffer, 8), 0);
    EXPECT_EQ(dos::takeError(), dos::errReadFault);
    // The code follows the errno and not the service: a seek that fails with ENOSPC gives the
    // write fault.
    faults::failCall(Call::Seek, 1, ENOSPC);
    EXPECT_FALSE(dos::seek(h, 1));
    EXPECT_EQ(dos::takeError(), dos::errWriteFault);
    faults::failCall(Call::Close, 1, EXDEV);
    EXPECT_FALSE(dos::close(h));
    // EXDEV has no DOS code, so the pending code carries the errno and errnoOfUnlisted gets it
    // back.
    EXPECT_EQ(dos::errnoOfUnlisted(dos::takeError()), EXDEV);
    EXPECT_EQ(dos::openHandleCount(), 0);

    // Deleted between the listing and the opening.
    faults::failCall(Call::Open, 1, ENOENT);
    EXPECT_EQ(dos::open(f.dir + "a.txt", dos::OpenMode::Read), dos::noHandle);
    EXPECT_EQ(dos::takeError(), dos::errFileNotFound);

    // A listing the disk cuts short is an error, not a shorter directory.
    dos::Search s;
    // The calls are counted from the moment the fault is armed, starting at 1. Here the first step
    // of the listing succeeds and the second fails, and the search must keep nothing of the first.
    faults::failCall(Call::FindNext, 2, EIO);
    EXPECT_EQ(dos::findFirst(f.dir + "*.*", dos::attrDirectory, s), dos::errReadFault);
    EXPECT_TRUE(s.entries.empty());
    faults::failCall(Call::FindFirst, 1, EACCES);
    EXPECT_EQ(dos::findFirst(f.dir + "*.*", dos::attrDirectory, s), dos::errAccessDenied);
}

TEST(DosFaults, AFailedStatIsNeitherHiddenNorMisnamed) {
    Folder f;
    // The open's check of what it opened: its own error, not "not found".
    faults::failCall(Call::Stat, 1, EIO);
    // The file has been opened by the time its stat fails, so open must release the descriptor
    // again; the handle count below checks that.
    EXPECT_EQ(dos::open(f.dir + "a.txt", dos::OpenMode::Read), dos::noHandle);
    EXPECT_EQ(dos::takeError(), dos::errReadFault);
    EXPECT_EQ(dos::openHandleCount(), 0);

    // A search lists a file the disk would not describe, as its directory
    // record has it, and leaves out one deleted since the listing.
    for (const int e : {EIO, ENOENT}) {
        // a.txt is the one match for the pattern. With ENOENT it is left out and the search ends
        // with "no more files"; with EIO it is listed with the plain archive attribute.
        faults::failCall(Call::Stat, 1, e);
        dos::Search s;
        ASSERT_EQ(dos::findFirst(f.dir + "*.txt", 0, s), e == ENOENT ? dos::errNoMoreFiles : 0) << e;
        if (e == EIO) {
            EXPECT_EQ(s.found.attr, dos::attrArchive);
        }
    }
}

TEST(DosFaults, InterruptedCallsAreMadeAgain) {
    const std::string start = dos::currentDirectory();
    for (const Operation& op : operations) {
        Folder f;
        ASSERT_TRUE(op.run(f.dir)) << op.name;
        // Read before the working directory is changed back, because changeDirectory is itself a
        // counted call.
        const int64_t plain = faults::callCount(op.kind);
        dos::changeDirectory(start);
        Folder g;
        // Three calls in a row are interrupted, so a service that tries again makes three calls
        // more than undisturbed. An interrupted close counts as done: it succeeds with no further
        // call, and g's destructor drops the faults that were not used up.
        faults::failCall(op.kind, 1, EINTR, 3);
        EXPECT_TRUE(op.run(g.dir)) << op.name;
        // close is not made again: Linux has released the descriptor.
        EXPECT_EQ(faults::callCount(op.kind), plain + (op.kind == Call::Close ? 0 : 3)) << op.name;
        EXPECT_EQ(dos::openHandleCount(), 0) << op.name;
        dos::changeDirectory(start);
    }
}

TEST(DosFaults, AReadCutShortIsMadeWhole) {
    Folder f;
    const dos::Handle h = dos::open(f.dir + "a.txt", dos::OpenMode::Read);
    char buffer[8] = {};
    // The first call gives at most 2 bytes and the second 1, so a read of 4 needs a third call: 2
    // + 1 + 1.
    faults::shortRead(1, 2);
    faults::shortRead(2, 1);
    EXPECT_EQ(dos::read(h, buffer, 4), 4);
    EXPECT_EQ(faults::callCount(Call::Read), 3);
    EXPECT_EQ(dos::read(h, buffer + 4, 8), 1);  // the end of the file
    EXPECT_EQ(dos::peekError(), 0);
    EXPECT_EQ(std::string(buffer, 5), "hello");

    // An error after some bytes is an error all the same.
    dos::seek(h, 0);
    // Three bytes arrive before the error, yet read must return 0 and not 3, or the caller would
    // take them for a short file.
    faults::shortRead(1, 3);
    faults::failCall(Call::Read, 2, EIO);
    EXPECT_EQ(dos::read(h, buffer, 8), 0);
    EXPECT_EQ(dos::takeError(), dos::errReadFault);
    dos::close(h);
}

// Files held in memory under /mem, served by the same functions as the disk. start is taken before
// SetUp adds them, so TearDown can leave a memory directory that a test has changed to.
struct MemoryFiles : testing::Test {
    std::string start = dos::currentDirectory();
    void SetUp() override {
        faults::reset();
        faults::addMemoryFile("/mem/CLIP.NAM", "names");
        // The length is given because the data starts with a zero byte, which would end a plain C
        // string at once.
        faults::addMemoryFile("/mem/CLIP.DAT", std::string("\0\1\2\3", 4));
        // Adding a file makes the directories on its way, so "deep" appears in a listing though it
        // was never added by itself.
        faults::addMemoryFile("/mem/deep/er/x", "x");
        faults::addMemoryDirectory("/mem/empty");
    }
    void TearDown() override {
        faults::clearMemoryFiles();
        dos::changeDirectory(start);
    }
};

TEST_F(MemoryFiles, ServeEveryServiceWithoutTheDisk) {
    using V = std::vector<std::string>;
    V names;
    dos::Search s;
    for (int16_t code = dos::findFirst("/mem/*.*", dos::attrDirectory, s); code == 0; code = dos::findNext(s))
        names.push_back(s.found.name + (s.found.attr & dos::attrDirectory ? "/" : ""));
    EXPECT_EQ(names, (V{"CLIP.DAT", "CLIP.NAM", "deep/", "empty/"}));
    EXPECT_EQ(dos::findFirst("/disk/*.*", dos::attrAnyFile, s), dos::errPathNotFound);

    const dos::Handle h = dos::open("/mem/CLIP.DAT", dos::OpenMode::Read);
    ASSERT_NE(h, dos::noHandle);
    EXPECT_EQ(dos::fileSize(h), 4);
    EXPECT_TRUE(dos::seek(h, 2));
    uint8_t bytes[4] = {};
    EXPECT_EQ(dos::read(h, bytes, 4), 2);
    EXPECT_EQ(bytes[0], 2);
    EXPECT_TRUE(dos::close(h));
    // As on the disk, a missing name in a known directory is "file not found", and a missing
    // directory is "path not found".
    EXPECT_EQ(dos::open("/mem/none", dos::OpenMode::Read), dos::noHandle);
    EXPECT_EQ(dos::takeError(), dos::errFileNotFound);
    EXPECT_EQ(dos::open("/nowhere/none", dos::OpenMode::Read), dos::noHandle);
    EXPECT_EQ(dos::takeError(), dos::errPathNotFound);

    // Writing through a temporary name, then into place without replacing.
    const dos::Handle out = dos::createNew("/mem/empty/out.tmp");
    ASSERT_NE(out, dos::noHandle);
    EXPECT_EQ(dos::write(out, "png", 3), 3);
    EXPECT_TRUE(dos::close(out));
    // The last argument forbids replacing. The refused rename must leave the temporary file in
    // place, since the next one still moves it.
    EXPECT_FALSE(dos::rename("/mem/empty/out.tmp", "/mem/CLIP.NAM", false));
    EXPECT_EQ(dos::takeError(), dos::errAccessDenied);
    EXPECT_TRUE(dos::rename("/mem/empty/out.tmp", "/mem/empty/out.png", false));
    std::string stored;
    EXPECT_TRUE(faults::memoryFile("/mem/empty/out.png", stored));
    EXPECT_EQ(stored, "png");
    EXPECT_FALSE(faults::memoryFile("/mem/empty/out.tmp", stored));
    EXPECT_TRUE(dos::removeFile("/mem/empty/out.png"));

    EXPECT_TRUE(dos::changeDirectory("/mem/deep/"));
    EXPECT_EQ(dos::currentDirectory(), "/mem/deep/");
    uint8_t attr = 0;
    // A relative name is resolved against the memory directory entered just above, giving
    // /mem/deep/er/x.
    EXPECT_TRUE(dos::attributesOf("er/x", attr));
    EXPECT_EQ(attr, dos::attrArchive);
    EXPECT_TRUE(dos::makeDirectory("new"));
    EXPECT_FALSE(dos::makeDirectory("new"));
    EXPECT_EQ(dos::takeError(), dos::errAccessDenied);
    EXPECT_EQ(dos::openHandleCount(), 0);
}

TEST_F(MemoryFiles, FailLikeTheDisk) {
    faults::failCall(Call::Read, 1, EIO);
    const dos::Handle h = dos::open("/mem/CLIP.NAM", dos::OpenMode::Read);
    char buffer[8];
    EXPECT_EQ(dos::read(h, buffer, 8), 0);
    EXPECT_EQ(dos::takeError(), dos::errReadFault);
    // The failed read has not moved the position: the next one still gets all 5 bytes.
    EXPECT_EQ(dos::read(h, buffer, 8), 5);
    dos::close(h);
    faults::failCall(Call::Write, 1, ENOSPC);
    const dos::Handle out = dos::create("/mem/new");
    EXPECT_EQ(dos::write(out, "x", 1), 0);
    EXPECT_EQ(dos::takeError(), dos::errWriteFault);
    dos::close(out);
    // open and create both count as Call::Open.
    EXPECT_EQ(faults::callCount(Call::Open), 2);
}

}  // namespace
