/*
 * Google Test cases that drive rtl's TUntypedFile and file-system helpers against real entries in
 * a temporary folder. Each test opens a file with Reset or Rewrite (after SetBufferSize when a
 * gather buffer is wanted), moves bytes with BlockRead, BlockWrite or CopyFrom, and then checks
 * the returned counts, the on-disk bytes and size, BytesWritten, and the process's descriptor
 * count. Failures are compared by the text of the EInOutError that MessageOf catches.
 * TScriptedFaults injects errors or short writes per file name and call, and TFileSizeLimit caps
 * file size to stand for a full drive. Helper tests cover existence checks, entry ids, WriteChain
 * and WriteTarget over symlink chains, and StatForReading run unprivileged.
 */
#include "rtl/Files.h"
#include "rtl/SysUtils.h"
#include "tests/support/TestFifo.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace rtl {
// Lets Google Test print a TEntryId as device:inode/name when an EXPECT_EQ on entries fails; it
// sits in namespace rtl so argument-dependent lookup finds it.
void PrintTo(const TEntryId& e, std::ostream* os)
{
    *os << e.Folder.Device << ':' << e.Folder.Inode << '/' << e.Name;
}
}  // namespace rtl

using rtl::EInOutError;
using rtl::TUntypedFile;
using testsupport::TBytes;
using testsupport::OpenDescriptors;
using testsupport::TScriptedFaults;
using testsupport::TTempDir;

namespace {

// Runs F and returns the text of the EInOutError it throws, or "(no exception)", so one EXPECT_EQ
// checks both the outcome and the message; any other exception type passes through and fails the
// test.
std::string MessageOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EInOutError& e) {
        return e.what();
    }
    return "(no exception)";
}

// Counts must equal what was asked until the end of the file: 3000 bytes read in 2048-byte blocks
// give 2048, then 3000 - 2048 = 952, then 0.
TEST(UntypedFile, WritesAndReadsBlocksWithTheirCounts)
{
    TTempDir dir;
    const auto data = testsupport::PatternBytes(3000);
    {
        TUntypedFile f;
        f.Rewrite(dir / "f");
        EXPECT_EQ(f.BlockWrite(data.data(), 3000), 3000);
        // A zero-length write is accepted and counts 0 rather than raising.
        EXPECT_EQ(f.BlockWrite(data.data(), 0), 0);
        f.Close();
    }
    TUntypedFile f;
    f.Reset(dir / "f");
    EXPECT_EQ(f.FileSize(), 3000);
    testsupport::TBytes back(2048);
    EXPECT_EQ(f.BlockRead(back.data(), 2048), 2048);
    EXPECT_EQ(f.BlockRead(back.data(), 2048), 952);
    EXPECT_EQ(f.BlockRead(back.data(), 2048), 0);
    f.Close();
    EXPECT_EQ(testsupport::ReadFile(dir / "f"), data);
}

// Rewrite of an existing 15-byte file must truncate it, so only the three new bytes remain.
TEST(UntypedFile, RewriteTruncatesAnExistingFile)
{
    TTempDir dir;
    testsupport::WriteFile(dir / "f", std::string("a long old text"));
    TUntypedFile f;
    f.Rewrite(dir / "f");
    f.BlockWrite("new", 3);
    f.Close();
    EXPECT_EQ(testsupport::ReadFile(dir / "f"), testsupport::TBytes({'n', 'e', 'w'}));
}

TEST(UntypedFile, FailuresRaiseTheShortTexts)
{
    TTempDir dir;
    testsupport::MakeDir(dir / "folder");
    TUntypedFile f;
    // After each failed open F stays closed, which is why the later BlockRead and Close on it
    // report "File not open".
    EXPECT_EQ(MessageOf([&] { f.Reset(dir / "missing"); }), "File not found");
    EXPECT_EQ(MessageOf([&] { f.Rewrite(dir / "folder"); }), "Is a directory");
    // An empty name is reported as a missing file, not as a separate error.
    EXPECT_EQ(MessageOf([&] { f.Reset(""); }), "File not found");
    char c;
    EXPECT_EQ(MessageOf([&] { f.BlockRead(&c, 1); }), "File not open");
    EXPECT_EQ(MessageOf([&] { f.Close(); }), "File not open");
    EXPECT_FALSE(f.IsOpen());
}

TEST(UntypedFile, DestructorClosesWhatIsOpen)
{
    TTempDir dir;
    testsupport::WriteFile(dir / "f", std::string("x"));
    // OpenDescriptors counts the process's descriptors; Reset takes one, and leaving the scope
    // without Close must give it back.
    const auto before = OpenDescriptors();
    {
        TUntypedFile f;
        f.Reset(dir / "f");
        EXPECT_EQ(OpenDescriptors(), before + 1);
    }
    EXPECT_EQ(OpenDescriptors(), before);
}

enum class TSpecial { Fifo, Socket };

// One case of opening a FIFO or a socket; Name becomes the test's suffix, and ForWriting chooses
// Rewrite over Reset.
struct TSpecialFileCase {
    const char* name;
    TSpecial kind;
    bool forWriting;
    bool otherEndOpen;  // a FIFO whose other end another descriptor holds
};

class TOpenSpecialFile : public ::testing::TestWithParam<TSpecialFileCase> {};

// Neither open waits for a FIFO's other end, and neither takes a FIFO or a
// socket for a file; the refusal names it.
TEST_P(TOpenSpecialFile, IsRefusedWithItsNameWithoutWaiting)
{
    const TSpecialFileCase& c = GetParam();
    TTempDir dir;
    const std::string name = dir / "special";
    std::optional<testsupport::TFifoWatch> fifo;
    int other = -1;
    int listener = -1;
    if (c.kind == TSpecial::Fifo) {
        // The FIFO is made at Name through the test helper before the descriptor count is taken.
        fifo.emplace(name);
        if (c.otherEndOpen)
            other = ::open(name.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    } else {
        listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // sun_path must hold the name and its terminating NUL, so the name must be shorter than
        // the array or the bind below could not name it.
        ASSERT_LT(name.size(), sizeof address.sun_path);
        std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
        // Binding creates the socket entry at Name that the open is then refused on.
        ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    }
    // Counted after the helper descriptors exist, so any descriptor a refused open leaves behind
    // shows as a difference.
    const auto before = OpenDescriptors();

    TUntypedFile f;
    // Unlike the short texts above, this refusal carries the full path after the colon.
    EXPECT_EQ(MessageOf([&] { c.forWriting ? f.Rewrite(name) : f.Reset(name); }), "Not a regular file: " + name);

    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(OpenDescriptors(), before);
    // Only descriptors that were opened are closed; -1 marks the one a case did not use.
    for (const int fd : {other, listener})
        if (fd >= 0)
            ::close(fd);
}

// The empty prefix and the name generator give tests such as
// TOpenSpecialFile.IsRefusedWithItsNameWithoutWaiting/FifoForReading.
INSTANTIATE_TEST_SUITE_P(, TOpenSpecialFile,
                         ::testing::Values(TSpecialFileCase{"FifoForReading", TSpecial::Fifo, false, false},
                                           TSpecialFileCase{"FifoForWriting", TSpecial::Fifo, true, false},
                                           TSpecialFileCase{"FifoWithAWriterForReading", TSpecial::Fifo, false, true},
                                           TSpecialFileCase{"FifoWithAReaderForWriting", TSpecial::Fifo, true, true},
                                           TSpecialFileCase{"SocketForReading", TSpecial::Socket, false, false},
                                           TSpecialFileCase{"SocketForWriting", TSpecial::Socket, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Devices are files to the calls as before: read and written, blocking.
TEST(UntypedFile, DevicesAreReadAndWrittenAsFiles)
{
    // Reset and Rewrite are called here on an already open F, so reopening without Close must be
    // accepted.
    TUntypedFile f;
    char block[100];
    f.Reset("/dev/zero");
    // The block is filled with ones first, so a count of 100 zeros proves the read really wrote
    // every byte.
    std::memset(block, 1, sizeof block);
    EXPECT_EQ(f.BlockRead(block, 100), 100);
    EXPECT_EQ(std::count(block, block + 100, 0), 100);
    f.Reset("/dev/null");
    // /dev/null reads as an empty file, giving 0, yet accepts a full write below.
    EXPECT_EQ(f.BlockRead(block, 100), 0);
    f.Rewrite("/dev/null");
    EXPECT_EQ(f.BlockWrite(block, 100), 100);
    f.Close();
}

TEST(FileFaults, InjectFailuresAndShortWritesByName)
{
    TTempDir dir;
    testsupport::WriteFile(dir / "in", std::string("abcdef"));
    // Each rule names a file by the end of its path; the extra number picks the call (the second
    // read of "/in") or, for a short write, how many bytes the write takes (2).
    TScriptedFaults faults;
    faults.Add(TScriptedFaults::kOpenRead, "/other", EACCES);
    faults.Add(TScriptedFaults::kRead, "/in", EIO, 2);
    faults.Add(TScriptedFaults::kShortWrite, "/out", 2);
    faults.Add(TScriptedFaults::kClose, "/out", ENOSPC);

    TUntypedFile f;
    testsupport::WriteFile(dir / "other", std::string("x"));
    EXPECT_EQ(MessageOf([&] { f.Reset(dir / "other"); }), "Access denied");

    f.Reset(dir / "in");
    char buf[3];
    EXPECT_EQ(f.BlockRead(buf, 3), 3);  // the first read passes
    EXPECT_EQ(MessageOf([&] { f.BlockRead(buf, 3); }), "Disk read error");
    f.Close();

    const auto before = OpenDescriptors();
    TUntypedFile out;
    out.Rewrite(dir / "out");
    // The scripted short write takes 2 of the 6 bytes, and BlockWrite reports that count instead
    // of raising.
    EXPECT_EQ(out.BlockWrite("abcdef", 6), 2);
    // ENOSPC from close is reported as "Disk Full", and the file is closed and its descriptor
    // released all the same.
    EXPECT_EQ(MessageOf([&] { out.Close(); }), "Disk Full");
    EXPECT_FALSE(out.IsOpen());
    EXPECT_EQ(OpenDescriptors(), before);  // released even though the close failed
    EXPECT_EQ(testsupport::SizeOf(dir / "out"), 2);
    // Only one write reached the hooks, so BlockWrite does not retry the short write by itself.
    EXPECT_EQ(faults.Count(TScriptedFaults::kWrite), 1);
}

// FileExists holds only for a regular file and follows links, so a folder and a dangling link are
// false, while EntryExists sees the dangling link itself. DeleteFile leaves folders and returns
// false once the file is gone.
TEST(FileSystemHelpers, TellEntriesFilesAndFolders)
{
    TTempDir dir;
    testsupport::WriteFile(dir / "f", std::string("x"));
    testsupport::MakeDir(dir / "d");
    ASSERT_EQ(::symlink((dir / "nowhere").c_str(), (dir / "dangling").c_str()), 0);
    EXPECT_TRUE(rtl::FileExists(dir / "f"));
    EXPECT_FALSE(rtl::FileExists(dir / "d"));
    EXPECT_FALSE(rtl::FileExists(dir / "dangling"));
    EXPECT_TRUE(rtl::DirectoryExists(dir / "d"));
    EXPECT_FALSE(rtl::DirectoryExists(dir / "f"));
    EXPECT_TRUE(rtl::EntryExists(dir / "d"));
    EXPECT_TRUE(rtl::EntryExists(dir / "dangling"));
    EXPECT_FALSE(rtl::EntryExists(dir / "none"));
    EXPECT_FALSE(rtl::DeleteFile(dir / "d"));  // folders stay
    EXPECT_TRUE(rtl::DirectoryExists(dir / "d"));
    EXPECT_TRUE(rtl::DeleteFile(dir / "f"));
    EXPECT_FALSE(rtl::DeleteFile(dir / "f"));
}

// GetEntryId names an entry by its folder's device and inode plus its last name, so dir/d/../f
// equals dir/f, while a hard link in d is a different entry of the same file.
TEST(FileSystemHelpers, AnEntryIsItsFolderAndNameHoweverTheFolderIsSpelled)
{
    TTempDir dir;
    testsupport::WriteFile(dir / "f", std::string("x"));
    testsupport::MakeDir(dir / "d");
    ASSERT_EQ(::link((dir / "f").c_str(), (dir / "d/hard").c_str()), 0);
    rtl::TEntryId plain;
    rtl::TEntryId roundabout;
    rtl::TEntryId hard;
    ASSERT_TRUE(rtl::GetEntryId(dir / "f", plain));
    ASSERT_TRUE(rtl::GetEntryId(dir / "d/../f", roundabout));
    ASSERT_TRUE(rtl::GetEntryId(dir / "d/hard", hard));
    EXPECT_EQ(plain.Name, "f");
    EXPECT_EQ(roundabout, plain);
    EXPECT_NE(hard, plain);  // one file, two entries
    rtl::TEntryId none;
    // A missing name in an existing folder still has an entry id; only a missing folder or a path
    // with no last name, such as a trailing slash, fails.
    EXPECT_TRUE(rtl::GetEntryId(dir / "missing", none));  // the folder is there
    EXPECT_FALSE(rtl::GetEntryId(dir / "missing/f", none));
    EXPECT_FALSE(rtl::GetEntryId(dir / "d/", none));
}

// The entries of the names in Dir, each of which must be there.
std::vector<rtl::TEntryId> EntriesIn(const TTempDir& dir, std::initializer_list<const char*> names)
{
    std::vector<rtl::TEntryId> ids;
    for (const char* n : names) {
        ids.emplace_back();
        EXPECT_TRUE(rtl::GetEntryId(dir / n, ids.back())) << n;
    }
    return ids;
}

// WriteChain lists the named entry, then each link it follows: absolute points to d/relative,
// whose text ../f is taken relative to d and reaches f.
TEST(FileSystemHelpers, AWriteChainListsEachLinkOnTheWayAndThenTheFile)
{
    TTempDir dir;
    testsupport::WriteFile(dir / "f", std::string("x"));
    testsupport::MakeDir(dir / "d");
    ASSERT_EQ(::symlink("../f", (dir / "d/relative").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "d/relative").c_str(), (dir / "absolute").c_str()), 0);
    // a and b point at each other, so following them never ends at a file.
    ASSERT_EQ(::symlink("b", (dir / "a").c_str()), 0);
    ASSERT_EQ(::symlink("a", (dir / "b").c_str()), 0);
    auto entries = [&](std::initializer_list<const char*> names) { return EntriesIn(dir, names); };
    EXPECT_EQ(rtl::WriteChain(dir / "f"), entries({"f"}));
    EXPECT_EQ(rtl::WriteChain(dir / "absolute"), entries({"absolute", "d/relative", "f"}));
    EXPECT_EQ(rtl::WriteChain(dir / "a").size(), 41u);  // a loop ends where the kernel gives up
}

// A write through the chain creates the entry that its last link names.
TEST(FileSystemHelpers, AWriteChainEndsAtTheEntryThatAWriteWouldCreate)
{
    TTempDir dir;
    testsupport::WriteFile(dir / "f", std::string("x"));
    testsupport::MakeDir(dir / "d");
    ASSERT_EQ(::symlink("d/../nowhere", (dir / "dangling").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "dangling").c_str(), (dir / "further").c_str()), 0);
    ASSERT_EQ(::symlink("f", (dir / "link").c_str()), 0);
    ASSERT_EQ(::symlink("gone/f", (dir / "nofolder").c_str()), 0);
    auto entries = [&](std::initializer_list<const char*> names) { return EntriesIn(dir, names); };
    EXPECT_EQ(rtl::WriteChain(dir / "further"), entries({"further", "dangling", "nowhere"}));
    EXPECT_EQ(rtl::WriteChain(dir / "missing"), entries({"missing"}));
    EXPECT_EQ(rtl::WriteChain(dir / "link"), entries({"link", "f"}));
    // gone is not a folder, so a write through the link could create nothing and the chain stops
    // at the link itself.
    EXPECT_EQ(rtl::WriteChain(dir / "nofolder"), entries({"nofolder"}));  // nothing can be made there
}

}  // namespace

namespace {

TEST(BufferedFile, GathersWritesAndReadsAheadWithoutChangingTheBytes)
{
    TTempDir dir;
    const auto data = testsupport::PatternBytes(10000);
    TUntypedFile out;
    // The buffer size is set before Rewrite so the writes below are gathered in 4096-byte amounts.
    out.SetBufferSize(4096);
    out.Rewrite(dir / "f");
    for (std::size_t at = 0; at < data.size(); at += 1000)
        ASSERT_EQ(out.BlockWrite(data.data() + at, 1000), 1000);
    // Ten 1000-byte writes into a 4096-byte buffer leave the bytes past the last flush in memory
    // until Close writes them.
    EXPECT_LT(testsupport::SizeOf(dir / "f"), 10000);  // the tail is still gathered
    out.Close();
    EXPECT_EQ(testsupport::ReadFile(dir / "f"), data);

    TUntypedFile in;
    in.SetBufferSize(4096);
    in.Reset(dir / "f");
    testsupport::TBytes back;
    // 700 does not divide 4096, so reads cross the boundary of each read-ahead refill.
    std::uint8_t block[700];
    std::int64_t n;
    while ((n = in.BlockRead(block, sizeof block)) > 0)
        back.insert(back.end(), block, block + n);
    EXPECT_EQ(back, data);
    // At end of file a further read keeps returning 0 rather than raising.
    EXPECT_EQ(in.BlockRead(block, sizeof block), 0);
    in.Close();
}

// Read-ahead from a must not carry into b: the 16-byte request on b returns only b's 6 bytes, with
// the buffer size kept from before.
TEST(BufferedFile, ReopeningKeepsTheBufferAndStartsEmpty)
{
    TTempDir dir;
    testsupport::WriteFile(dir / "a", std::string("first file"));
    testsupport::WriteFile(dir / "b", std::string("second"));
    TUntypedFile in;
    in.SetBufferSize(64);
    char buf[16] = {};
    in.Reset(dir / "a");
    EXPECT_EQ(in.BlockRead(buf, 5), 5);
    in.Close();
    in.Reset(dir / "b");
    EXPECT_EQ(in.BlockRead(buf, 16), 6);
    EXPECT_EQ(std::string(buf, 6), "second");
}

TEST(BufferedFile, FullDriveMakesTheWriteThatFlushesShort)
{
    TTempDir dir;
    const auto data = testsupport::PatternBytes(9000);
    // TFileSizeLimit caps how large the process may make a file, so writes past 6000 bytes fail as
    // on a full drive.
    testsupport::TFileSizeLimit limit(6000);
    TUntypedFile out;
    out.SetBufferSize(4096);
    out.Rewrite(dir / "f");
    int shortCall = 0;
    for (int i = 0; i < 9 && shortCall == 0; ++i)
        if (out.BlockWrite(data.data() + i * 1000, 1000) != 1000)
            shortCall = i + 1;
    // Eight calls gather 8000 bytes; the ninth reaches 9000, past 8192, and its flush meets the
    // 6000-byte cap, making that call short.
    EXPECT_EQ(shortCall, 9);    // the second flush, at 8192 gathered bytes
    EXPECT_FALSE(out.Flush());  // the refused bytes are still held, not dropped
    EXPECT_EQ(MessageOf([&] { out.Close(); }), "Disk Full");
    EXPECT_EQ(testsupport::SizeOf(dir / "f"), 6000);
    // BytesWritten counts only what reached the file, 6000, not what the calls handed over.
    EXPECT_EQ(out.BytesWritten(), 6000);
}

TEST(BufferedFile, GatheredBytesThatDoNotFitFailTheFlushOrTheClose)
{
    TTempDir dir;
    const auto data = testsupport::PatternBytes(3000);
    testsupport::TFileSizeLimit limit(1000);
    for (bool flushFirst : {true, false}) {
        TUntypedFile out;
        out.SetBufferSize(4096);
        out.Rewrite(dir / "f");
        // 3000 bytes fit in the 4096-byte buffer, so the call is counted whole before anything has
        // been written.
        ASSERT_EQ(out.BlockWrite(data.data(), 3000), 3000);
        if (flushFirst) {
            EXPECT_FALSE(out.Flush());
        }
        // What a flush could not write is tried again, never dropped.
        EXPECT_EQ(MessageOf([&] { out.Close(); }), "Disk Full");
        EXPECT_FALSE(out.IsOpen());
        EXPECT_EQ(testsupport::SizeOf(dir / "f"), 1000);
        EXPECT_EQ(out.BytesWritten(), 1000);
    }
}

// Leaving the scope without Close must still write the four gathered bytes.
TEST(BufferedFile, DestructorKeepsGatheredBytesOnDisk)
{
    TTempDir dir;
    {
        TUntypedFile out;
        out.SetBufferSize(4096);
        out.Rewrite(dir / "f");
        out.BlockWrite("kept", 4);
    }
    EXPECT_EQ(testsupport::ReadFile(dir / "f"), testsupport::TBytes({'k', 'e', 'p', 't'}));
}

}  // namespace

namespace {

// Copies Source into Dest in calls of Block bytes until a short read; returns
// the counts of every call.
std::vector<std::pair<std::int64_t, std::int64_t>> CopyAll(TUntypedFile& dest, TUntypedFile& source, std::int64_t block)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> calls;
    std::int64_t read = 0;
    std::int64_t written = 0;
    do {
        dest.CopyFrom(source, block, read, written);
        calls.emplace_back(read, written);
    } while (read == block && written == read);
    return calls;
}

// A source opened for reading and a destination created for writing.
struct TCopyFiles {
    TCopyFiles(const std::string& source, const std::string& dest)
    {
        in.Reset(source);
        out.Rewrite(dest);
    }
    TUntypedFile in;
    TUntypedFile out;
};

TEST(CopyFrom, GivesTheCountsOfAReadAndAWriteAndTheSameBytes)
{
    TTempDir dir;
    const auto data = testsupport::PatternBytes(5 * 16384 + 100);
    testsupport::WriteFile(dir / "in", data);
    TCopyFiles files(dir / "in", dir / "out");
    TUntypedFile& in = files.in;
    TUntypedFile& out = files.out;
    // 5 * 16384 + 100 bytes give five full calls and a sixth that reads and writes the 100 left.
    const auto calls = CopyAll(out, in, 16384);
    ASSERT_EQ(calls.size(), 6u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(calls[i], std::make_pair(std::int64_t{16384}, std::int64_t{16384}));
    EXPECT_EQ(calls[5], std::make_pair(std::int64_t{100}, std::int64_t{100}));
    in.Close();
    out.Close();
    EXPECT_EQ(testsupport::ReadFile(dir / "out"), data);
}

TEST(CopyFrom, AppendsSeveralSourcesInTurn)
{
    TTempDir dir;
    const auto a = testsupport::PatternBytes(20000, 1);
    const auto b = testsupport::PatternBytes(16384, 2);
    testsupport::WriteFile(dir / "a", a);
    testsupport::WriteFile(dir / "b", b);
    TUntypedFile in;
    TUntypedFile out;
    // Out stays open across both sources, so each copy continues where the last write ended.
    out.Rewrite(dir / "out");
    for (const char* name : {"a", "b"}) {
        in.Reset(dir / name);
        // a is 20000 bytes: 16384 and then 3616, a short read that ends the loop; b is exactly
        // 16384, so its second call reads 0.
        CopyAll(out, in, 16384);
        in.Close();
    }
    out.Close();
    auto both = a;
    both.insert(both.end(), b.begin(), b.end());
    EXPECT_EQ(testsupport::ReadFile(dir / "out"), both);
}

TEST(CopyFrom, StoppingEarlyLeavesOnlyWhatTheCallsWrote)
{
    TTempDir dir;
    testsupport::WriteFile(dir / "in", testsupport::PatternBytes(200000));
    // Two calls must leave 2 * 16384 = 32768 bytes whether Close or the destructor ends the file;
    // the second pass's Rewrite truncates the first pass's output.
    for (const bool throughDestructor : {false, true}) {
        TUntypedFile in;
        in.Reset(dir / "in");
        {
            TUntypedFile out;
            out.Rewrite(dir / "out");
            std::int64_t r, w;
            out.CopyFrom(in, 16384, r, w);
            out.CopyFrom(in, 16384, r, w);
            if (!throughDestructor)
                out.Close();
        }
        EXPECT_EQ(testsupport::SizeOf(dir / "out"), 32768) << throughDestructor;
    }
}

TEST(CopyFrom, FaultHooksSeeEveryCall)
{
    TTempDir dir;
    const auto data = testsupport::PatternBytes(100000);
    testsupport::WriteFile(dir / "in", data);
    TScriptedFaults faults;
    // The third write to out takes only 1000 bytes, so the third call reports 16384 read and 1000
    // written and CopyAll stops there.
    faults.Add(TScriptedFaults::kShortWrite, "/out", 1000, 3);
    TCopyFiles files(dir / "in", dir / "out");
    TUntypedFile& in = files.in;
    TUntypedFile& out = files.out;
    const auto calls = CopyAll(out, in, 16384);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2], std::make_pair(std::int64_t{16384}, std::int64_t{1000}));
    // One read and one write per call reach the hooks, so CopyFrom moves its bytes through the
    // same hooked calls.
    EXPECT_EQ(faults.Count(TScriptedFaults::kRead), 3);
    EXPECT_EQ(faults.Count(TScriptedFaults::kWrite), 3);
    out.Close();
    const auto written = testsupport::ReadFile(dir / "out");
    // 2 * 16384 + 1000 = 33768 bytes: two full blocks and the short third.
    EXPECT_EQ(written, testsupport::TBytes(data.begin(), data.begin() + 2 * 16384 + 1000));

    // A rule without a call number fails the next read of in, which is still open after the copies
    // above.
    faults.Add(TScriptedFaults::kRead, "/in", EIO);
    out.Rewrite(dir / "out");
    std::int64_t r, w;
    EXPECT_EQ(MessageOf([&] { out.CopyFrom(in, 16384, r, w); }), "Disk read error");
    out.Close();
    // The failed read left nothing in the freshly rewritten output.
    EXPECT_EQ(testsupport::SizeOf(dir / "out"), 0);
}

TEST(CopyFrom, FullDriveMakesTheCallShortAtTheLimit)
{
    TTempDir dir;
    testsupport::WriteFile(dir / "in", testsupport::PatternBytes(100000));
    testsupport::TFileSizeLimit limit(40000);
    TCopyFiles files(dir / "in", dir / "out");
    TUntypedFile& in = files.in;
    TUntypedFile& out = files.out;
    const auto calls = CopyAll(out, in, 16384);
    ASSERT_EQ(calls.size(), 3u);
    // Two full calls take 32768 bytes, so the third writes 40000 - 32768 = 7232 of the 16384 it
    // read.
    EXPECT_EQ(calls[2], std::make_pair(std::int64_t{16384}, std::int64_t{40000 - 2 * 16384}));
    out.Close();
    EXPECT_EQ(testsupport::SizeOf(dir / "out"), 40000);
}

TEST(CopyFrom, WorksAcrossFileSystemsThatCannotCopyInTheKernel)
{
    TTempDir disk;
    // The source lives in /dev/shm and the output in the temporary folder, which the test name
    // expects to be separate file systems.
    const testsupport::TTempDir memory("/dev/shm");
    const auto data = testsupport::PatternBytes(70000);
    testsupport::WriteFile(memory / "in", data);
    TCopyFiles files(memory / "in", disk / "out");
    TUntypedFile& in = files.in;
    TUntypedFile& out = files.out;
    CopyAll(out, in, 16384);
    out.Close();
    EXPECT_EQ(testsupport::ReadFile(disk / "out"), data);
}

}  // namespace

namespace {

// The first Count bytes of Data; Count must not exceed its size.
TBytes Prefix(const TBytes& data, std::int64_t count)
{
    return TBytes(data.begin(), data.begin() + count);
}

// A full drive met while bytes are gathered: the call that meets it counts
// only its bytes that reached the file, and the bytes of earlier calls that
// the device refused are written before any later byte once space is back.
TEST(BufferedFile, AFullDriveNeverSkipsGatheredBytes)
{
    TTempDir dir;
    const auto data = testsupport::PatternBytes(9000);
    TUntypedFile out;
    out.SetBufferSize(4096);
    out.Rewrite(dir / "f");
    std::int64_t at = 0;
    std::int64_t shortCount = -1;
    {
        testsupport::TFileSizeLimit limit(6000);
        for (; at < 9000 && shortCount < 0; at += 1000) {
            const std::int64_t n = out.BlockWrite(data.data() + at, 1000);
            if (n != 1000)
                shortCount = n;
        }
        // The ninth call flushes 8192 gathered bytes of which the device takes
        // 1904: none of its own.
        EXPECT_EQ(at, 9000);
        // The 1904 bytes the device took were gathered from earlier calls, so the ninth call
        // counts none of its own.
        EXPECT_EQ(shortCount, 0);
        EXPECT_EQ(testsupport::SizeOf(dir / "f"), 6000);
    }
    // Space is back: the caller sends again what the short call did not take.
    at = at - 1000 + shortCount;
    ASSERT_EQ(out.BlockWrite(data.data() + at, 9000 - at), 9000 - at);
    out.Close();
    EXPECT_EQ(testsupport::ReadFile(dir / "f"), data);
}

TEST(BufferedFile, ACallThatMeetsAFullDriveCountsItsBytesOnDisk)
{
    TTempDir dir;
    const auto data = testsupport::PatternBytes(8192);
    testsupport::TFileSizeLimit limit(5000);
    TUntypedFile out;
    out.SetBufferSize(4096);
    out.Rewrite(dir / "f");
    // One 8192-byte write is larger than the 4096-byte buffer, and under the 5000-byte cap the
    // call reports the 5000 bytes that reached the file.
    EXPECT_EQ(out.BlockWrite(data.data(), 8192), 5000);
    // The call's own unwritten bytes are not kept, so Flush has nothing to write and succeeds.
    EXPECT_TRUE(out.Flush());  // nothing of earlier calls is held
    out.Close();
    EXPECT_EQ(out.BytesWritten(), 5000);
    EXPECT_EQ(testsupport::ReadFile(dir / "f"), Prefix(data, 5000));
}

enum class TFull { Stays, SpaceComesBack, SeamShortWrite };

// One full-drive case: where the output lives and how the shortfall arises.
struct TCopyFullCase {
    const char* name;
    bool acrossFileSystems;  // source on the build tree's disk, output in /dev/shm
    TFull full;
};

class TCopyFromFullDrive : public ::testing::TestWithParam<TCopyFullCase> {};

// Whatever the device takes, the counts add up to the output's size, the
// output is the source's first bytes, and a shortfall shows in a call.
TEST_P(TCopyFromFullDrive, CountsAddUpToAnExactPrefixOfTheSource)
{
    const TCopyFullCase& c = GetParam();
    TTempDir disk(testsupport::WorkingFolder());
    const TTempDir memory("/dev/shm");
    // The output goes to /dev/shm for the across-file-system cases and beside the source
    // otherwise.
    const std::string target = (c.acrossFileSystems ? memory : disk) / "out";
    // When both folders share a device the across case would test nothing different, so it is
    // skipped.
    if (c.acrossFileSystems && testsupport::DeviceOf(disk.Path()) == testsupport::DeviceOf(memory.Path()))
        GTEST_SKIP() << "/dev/shm is on the build tree's file system";

    // A source that ends inside the first stretch moved through memory, or
    // one that spans several.
    const std::size_t size = c.full == TFull::Stays ? 120000 : 300000;
    const auto data = testsupport::PatternBytes(size);
    testsupport::WriteFile(disk / "in", data);
    std::optional<testsupport::TFileSizeLimit> limit;
    std::optional<TScriptedFaults> faults;
    if (c.full == TFull::SeamShortWrite) {
        faults.emplace();
        faults->Add(TScriptedFaults::kShortWrite, "/out", 1000, 3);
    } else {
        // 106496 is 6.5 blocks of 16384, so a copy under the cap ends in the middle of a call: six
        // full calls and a seventh that writes 8192.
        limit.emplace(106496);
    }

    TCopyFiles files(disk / "in", target);
    std::int64_t total = 0;
    std::int64_t read = 0;
    std::int64_t written = 0;
    int calls = 0;
    do {
        files.out.CopyFrom(files.in, 16384, read, written);
        total += written;
        // Lifting the cap after the first call lets every later call find space, so the
        // 300000-byte source is copied to the end.
        if (++calls == 1 && c.full == TFull::SpaceComesBack)
            limit.reset();
    } while (read == 16384 && written == read);
    files.out.Close();
    // The cap is lifted in every case before the output is read back and checked.
    limit.reset();
    // BytesWritten must equal the sum of the written counts of all calls.
    EXPECT_EQ(files.out.BytesWritten(), total);

    const auto out = testsupport::ReadFile(target);
    EXPECT_EQ(static_cast<std::int64_t>(out.size()), total);
    EXPECT_EQ(out, Prefix(data, total));
    if (c.full == TFull::SpaceComesBack) {
        EXPECT_EQ(total, static_cast<std::int64_t>(size));
    } else {
        EXPECT_LT(written, read) << "the shortfall shows in the last call";
        // Stays stops at the cap, 106496; the seam case stops at the third write's 1000 bytes, 2 *
        // 16384 + 1000 = 33768.
        EXPECT_EQ(total, c.full == TFull::Stays ? 106496 : 2 * 16384 + 1000);
    }
}

// The parameter puts the output in /dev/shm when true and beside the source when false.
class TCopyFromAfterAShortWrite : public ::testing::TestWithParam<bool> {};

TEST_P(TCopyFromAfterAShortWrite, TheNextCallGoesOnWithTheFirstByteNotWritten)
{
    TTempDir disk(testsupport::WorkingFolder());
    const TTempDir memory("/dev/shm");
    const std::string target = (GetParam() ? memory : disk) / "out";
    const auto data = testsupport::PatternBytes(100000);
    testsupport::WriteFile(disk / "in", data);
    TScriptedFaults faults;
    faults.Add(TScriptedFaults::kShortWrite, "/out", 1000, 3);
    // The fourth write is allowed 1 << 20 = 1048576 bytes, more than any call asks, so only the
    // third write is short.
    faults.Add(TScriptedFaults::kShortWrite, "/out", 1 << 20, 4);  // and then no more
    TCopyFiles files(disk / "in", target);
    std::int64_t read = 0;
    std::int64_t written = 0;
    std::int64_t total = 0;
    std::vector<std::int64_t> counts;
    do {
        files.out.CopyFrom(files.in, 16384, read, written);
        total += written;
        counts.push_back(written);
    } while (read != 0);
    ASSERT_GE(counts.size(), 3u);
    EXPECT_EQ(counts[2], 1000);
    files.out.Close();
    EXPECT_EQ(total, 100000);
    EXPECT_EQ(testsupport::ReadFile(target), data);
}

// Without a buffer every call writes at once and counts what reached the
// file, a short call under a full drive included.
TEST(UntypedFile, CountsTheBytesItWroteWithoutABuffer)
{
    TTempDir dir;
    const auto data = testsupport::PatternBytes(3000);
    testsupport::TFileSizeLimit limit(3500);
    TUntypedFile out;
    out.Rewrite(dir / "f");
    EXPECT_EQ(out.BlockWrite(data.data(), 3000), 3000);
    // Without a buffer the second write goes straight to the file and takes 3500 - 3000 = 500
    // bytes before the cap.
    EXPECT_EQ(out.BlockWrite(data.data(), 1000), 500);
    out.Close();
    EXPECT_EQ(out.BytesWritten(), 3500);
    EXPECT_EQ(testsupport::SizeOf(dir / "f"), 3500);
}

// Gathered bytes that a full drive refused go first: a copy behind them can
// write none of its own.
TEST(CopyFrom, AfterAFlushThatMetAFullDriveReadsTheWholeBlockAndWritesNothing)
{
    TTempDir dir;
    testsupport::WriteFile(dir / "in", testsupport::PatternBytes(100000));
    const auto gathered = testsupport::PatternBytes(3000, 2);
    testsupport::TFileSizeLimit limit(1000);
    TUntypedFile in;
    in.Reset(dir / "in");
    TUntypedFile out;
    out.SetBufferSize(4096);
    out.Rewrite(dir / "out");
    ASSERT_EQ(out.BlockWrite(gathered.data(), 3000), 3000);
    // The flush writes 1000 of the 3000 gathered bytes and keeps the other 2000.
    ASSERT_FALSE(out.Flush());
    std::int64_t read = -1;
    std::int64_t written = -1;
    out.CopyFrom(in, 16384, read, written);
    // The block is still read in full, yet none of it is written because the held 2000 bytes
    // cannot go out first.
    EXPECT_EQ(read, 16384);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(MessageOf([&] { out.Close(); }), "Disk Full");
    EXPECT_EQ(out.BytesWritten(), 1000);
    EXPECT_EQ(testsupport::ReadFile(dir / "out"), Prefix(gathered, 1000));
}

INSTANTIATE_TEST_SUITE_P(, TCopyFromAfterAShortWrite, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "ThroughMemory" : "InTheKernel"); });

INSTANTIATE_TEST_SUITE_P(, TCopyFromFullDrive,
                         ::testing::Values(TCopyFullCase{"KernelStays", false, TFull::Stays},
                                           TCopyFullCase{"KernelSpaceComesBack", false, TFull::SpaceComesBack},
                                           TCopyFullCase{"KernelSeam", false, TFull::SeamShortWrite},
                                           TCopyFullCase{"MemoryStays", true, TFull::Stays},
                                           TCopyFullCase{"MemorySpaceComesBack", true, TFull::SpaceComesBack},
                                           TCopyFullCase{"MemorySeam", true, TFull::SeamShortWrite}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Where a write through the chain lands: the last entry of WriteChain, under
// a name that reaches it.
TEST(FileSystemHelpers, AWriteTargetNamesTheLastEntryOfTheWriteChain)
{
    TTempDir dir;
    testsupport::WriteFile(dir / "f", std::string("x"));
    testsupport::MakeDir(dir / "d");
    ASSERT_EQ(::symlink("../f", (dir / "d/relative").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "d/relative").c_str(), (dir / "absolute").c_str()), 0);
    ASSERT_EQ(::symlink("d/../nowhere", (dir / "dangling").c_str()), 0);
    ASSERT_EQ(::symlink("gone/f", (dir / "nofolder").c_str()), 0);
    for (const char* name : {"f", "absolute", "dangling", "missing", "nofolder"}) {
        const std::string target = rtl::WriteTarget(dir / name);
        rtl::TEntryId entry;
        ASSERT_TRUE(rtl::GetEntryId(target, entry)) << name << ": " << target;
        EXPECT_EQ(entry, rtl::WriteChain(dir / name).back()) << name << ": " << target;
    }
    // The text ../f of d/relative is joined to the folder of that link, dir/d.
    EXPECT_EQ(rtl::WriteTarget(dir / "absolute"), dir / "d/../f");
    EXPECT_EQ(rtl::WriteTarget(dir / "dangling"), dir / "d/../nowhere");
    EXPECT_EQ(rtl::WriteTarget(dir / "d/"), "");
}

struct TStatCase {
    const char* name;
    // Makes dir/p; returns why the case can't run here, or empty.
    std::string (*make)(const TTempDir& dir);
    const char* message;  // what it raises, "" for none; after ": " the name follows
    // Found and Size are what StatForReading must return when Message is empty.
    bool found;
    std::int64_t size;
};

// Each maker below builds dir/p for one case and returns a reason to skip when the system refuses.
std::string MakeFile(const TTempDir& dir)
{
    testsupport::WriteFile(dir / "p", testsupport::PatternBytes(1234));
    return "";
}

std::string MakeLinkToFile(const TTempDir& dir)
{
    testsupport::WriteFile(dir / "f", testsupport::PatternBytes(777));
    return ::symlink("f", (dir / "p").c_str()) == 0 ? "" : "no link";
}

std::string MakeNothing(const TTempDir&)
{
    return "";
}

// The link names a file that is not there, which StatForReading reports as not found rather than
// returning false.
std::string MakeDanglingLink(const TTempDir& dir)
{
    return ::symlink("nowhere", (dir / "p").c_str()) == 0 ? "" : "no link";
}

std::string MakeFolder(const TTempDir& dir)
{
    testsupport::MakeDir(dir / "p");
    return "";
}

std::string MakeFifo(const TTempDir& dir)
{
    return ::mkfifo((dir / "p").c_str(), 0644) == 0 ? "" : "no FIFO";
}

// A link to /dev/zero is accepted like a file, with size 0.
std::string MakeDeviceLink(const TTempDir& dir)
{
    return ::symlink("/dev/zero", (dir / "p").c_str()) == 0 ? "" : "no link";
}

// Mode 0 leaves the file unreadable to an unprivileged user, which is why the check runs
// unprivileged.
std::string MakeUnreadable(const TTempDir& dir)
{
    testsupport::WriteFile(dir / "p", testsupport::PatternBytes(10));
    return ::chmod((dir / "p").c_str(), 0) == 0 ? "" : "no chmod";
}

class TStatForReading : public ::testing::TestWithParam<TStatCase> {};

TEST_P(TStatForReading, AnswersAsTheOpeningWouldWithoutOpening)
{
    const TStatCase& c = GetParam();
    TTempDir dir;
    const std::string why = c.make(dir);
    if (!why.empty())
        GTEST_SKIP() << why;
    const std::string p = dir / "p";
    // The folder is opened to all so the unprivileged run can reach p inside it.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    const std::size_t descriptors = OpenDescriptors();
    const std::string unprivileged = testsupport::RunUnprivileged(dir.Path(), [&] {
        std::int64_t size = -1;
        rtl::TFileId id;
        bool found = false;
        // An empty Message means no exception is expected; a Message ending in a space, as for the
        // FIFO, is followed by the full path.
        std::string expected = *c.message ? c.message : "(no exception)";
        if (expected.back() == ' ')
            expected += p;
        EXPECT_EQ(MessageOf([&] { found = rtl::StatForReading(p, size, id); }), expected);
        // When a message was expected the returned values are not checked.
        if (*c.message)
            return;
        EXPECT_EQ(found, c.found);
        if (!found)
            return;
        EXPECT_EQ(size, c.size);
        rtl::TFileId real;
        // The id must match the one GetFileId gives for the same path, following the link in the
        // link cases.
        ASSERT_TRUE(rtl::GetFileId(p, real));
        EXPECT_EQ(id, real);
    });
    // A non-empty result is the reason the unprivileged run could not take place.
    if (!unprivileged.empty())
        GTEST_SKIP() << unprivileged;
    // Descriptors are counted before and after the run, so StatForReading must leave none open.
    EXPECT_EQ(OpenDescriptors(), descriptors);
}

INSTANTIATE_TEST_SUITE_P(, TStatForReading,
                         ::testing::Values(TStatCase{"File", MakeFile, "", true, 1234},
                                           TStatCase{"LinkToAFile", MakeLinkToFile, "", true, 777},
                                           TStatCase{"Device", MakeDeviceLink, "", true, 0},
                                           TStatCase{"Missing", MakeNothing, "", false, 0},
                                           TStatCase{"DanglingLink", MakeDanglingLink, "File not found", false, 0},
                                           TStatCase{"Folder", MakeFolder, "Is a directory", false, 0},
                                           TStatCase{"Fifo", MakeFifo, "Not a regular file: ", false, 0},
                                           TStatCase{"Unreadable", MakeUnreadable, "Access denied", false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// StatForReading goes through the open-for-reading fault hook once and reports the scripted EACCES
// as "Access denied".
TEST(StatForReading, TheFaultHooksSeeAnOpeningForReading)
{
    TTempDir dir;
    testsupport::WriteFile(dir / "p", testsupport::PatternBytes(10));
    TScriptedFaults faults;
    faults.Add(TScriptedFaults::kOpenRead, "/p", EACCES);
    std::int64_t size;
    rtl::TFileId id;
    EXPECT_EQ(MessageOf([&] { rtl::StatForReading(dir / "p", size, id); }), "Access denied");
    EXPECT_EQ(faults.Count(TScriptedFaults::kOpenRead), 1);
}

}  // namespace
