/*
 * Tests the engine's checksum operation on real files. Its text must be the file's MD5 as 32
 * upper-case hex digits, matching md5sum. Before each 1024-byte read it reports the fraction of
 * the file read so far, and a read shorter than the buffer ends the run. Cancelling gives a fixed
 * text. Refusals and scripted I/O faults, injected through TScriptedFaults on named system calls,
 * must leave ChecksumText empty, close every opened descriptor, leave the hash uninitialised and
 * not disturb the next run. The fixture collects the reported fractions in Reports and lets a test
 * cancel at, or react to, the n-th report.
 */
#include "digest/DGmd5.h"
#include "engine/classChecksum.h"
#include "engine/classTolvaneMain.h"
#include "rtl/SysUtils.h"
#include "tests/engine/EngineFixture.h"
#include "tests/support/CaseNames.h"
#include "tests/support/TestFifo.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <ostream>
#include <string>
#include <vector>

using testsupport::TBytes;
using testsupport::TScriptedFaults;

namespace {

// The system's md5sum of a file, in the checksum text's upper case.
std::string SystemChecksum(const std::string& name)
{
    // The first 32 characters of md5sum's output are the hex digest. They are upper-cased to match
    // ChecksumText.
    std::string out = testsupport::RunCommand("md5sum -- '" + name + "'").substr(0, 32);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

class TChecksumTest : public testsupport::TEngineTest {
protected:
    // The operation object is owned by the engine and reused across runs within a test.
    TTolvaneChecksum& Op() { return *TolvaneEngine->Checksum; }

    // Writes a file of Size pattern bytes and points the operation at it.
    std::string MakeInput(std::size_t size, const std::string& name = "input.bin")
    {
        // Every input file in this suite uses pattern seed 17. The name stays input.bin because
        // the fault scripts target it by name.
        const std::string path = Dir / name;
        testsupport::WriteFile(path, testsupport::PatternBytes(size, 17));
        Op().FileName = path;
        return path;
    }
};

TEST_F(TChecksumTest, IsCreatedByTheEngineWithItsOwnBufferAndHash)
{
    // The buffer is allocated at the stated BufferSize. The hash has no owner and starts
    // uninitialised, so the operation itself must free it.
    EXPECT_EQ(Op().Owner, TolvaneEngine);
    EXPECT_EQ(Op().BufferSize, 1024);
    EXPECT_EQ(Op().Buffer.size(), 1024u);
    ASSERT_NE(Op().Hash, nullptr);
    EXPECT_EQ(Op().Hash->Owner(), nullptr);
    EXPECT_FALSE(Op().Hash->Initialized);
    EXPECT_TRUE(Op().ChecksumText.empty());
}

struct TSizeCase {
    std::size_t size;
    std::vector<long double> reports;
    int reads;
};

class TChecksumSizes : public TChecksumTest, public ::testing::WithParamInterface<TSizeCase> {};

// Each read is preceded by one report. For example, 1500 bytes report 0, read 1024, report
// 1024/1500, then read 476 (a short read) and stop, giving two reports and two reads.
TEST_P(TChecksumSizes, GivesTheFilesMd5WithOneReportPerBlock)
{
    const TSizeCase& c = GetParam();
    const std::string path = MakeInput(c.size);
    TScriptedFaults counter;
    Op().Execute();

    EXPECT_EQ(Op().ChecksumText, SystemChecksum(path));
    EXPECT_EQ(Reports, c.reports);
    // With no faults added, TScriptedFaults only counts calls.
    EXPECT_EQ(counter.Count(TScriptedFaults::kRead), c.reads);
    EXPECT_FALSE(TolvaneEngine->Cancelled);
    // A completed run leaves the hash finalised, so it is no longer initialised.
    EXPECT_FALSE(Op().Hash->Initialized);
    for (const std::string& s : Statuses)
        EXPECT_EQ(s, "");
}

// An exact multiple of 1024 needs one extra read that returns 0 bytes; this is why 1024 bytes
// report 1.0 and take two reads.
INSTANTIATE_TEST_SUITE_P(
    Files, TChecksumSizes,
    ::testing::Values(TSizeCase{1, {0.0L}, 1}, TSizeCase{1024, {0.0L, 1.0L}, 2},
                      TSizeCase{1500, {0.0L, 1024.0L / 1500.0L}, 2},
                      TSizeCase{3072, {0.0L, 1.0L / 3, 2.0L / 3, 1.0L}, 4},
                      TSizeCase{5000, {0.0L, 1024.0L / 5000, 2048.0L / 5000, 3072.0L / 5000, 4096.0L / 5000}, 5}),
    testsupport::NamedBy([](const TSizeCase& c) { return testsupport::Words("Bytes", c.size); }));

TEST_F(TChecksumTest, TextIsThirtyTwoUpperCaseHexDigits)
{
    const std::string path = Dir / "abc.txt";
    testsupport::WriteFile(path, std::string("abc"));
    Op().FileName = path;
    Op().Execute();
    EXPECT_EQ(Op().ChecksumText, "900150983CD24FB0D6963F7D28E17F72");
}

TEST_F(TChecksumTest, LargerFileAgreesWithMd5sum)
{
    const std::string path = MakeInput(3 * 1024 * 1024 + 77);
    Op().Execute();
    EXPECT_EQ(Op().ChecksumText, SystemChecksum(path));
    // 3 MiB is 3072 full reads, and the 77-byte tail is one more read, so there are 3073 reports.
    EXPECT_EQ(Reports.size(), 3u * 1024 + 1);
}

TEST_F(TChecksumTest, TwoRunsGiveTheSameText)
{
    MakeInput(2500);
    Op().Execute();
    const std::string first = Op().ChecksumText;
    Reports.clear();
    Op().Execute();
    EXPECT_EQ(Op().ChecksumText, first);
    // 2500 bytes report 0, 1024/2500 and 2048/2500 before the 452-byte short read.
    EXPECT_EQ(Reports.size(), 3u);
}

TEST_F(TChecksumTest, CancelGivesTheCancelledTextAndLeavesTheFlagSet)
{
    MakeInput(10 * 1024);
    CancelAtReport(2);
    Op().Execute();
    EXPECT_EQ(Op().ChecksumText, "*** Operation cancelled ***");
    EXPECT_TRUE(TolvaneEngine->Cancelled);
    // The block of the cancelling report is still read, then the run stops.
    EXPECT_EQ(Reports.size(), 2u);
    // The cancelled path still leaves the hash uninitialised.
    EXPECT_FALSE(Op().Hash->Initialized);
}

TEST_F(TChecksumTest, CancelDuringTheLastReportStillGivesTheCancelledText)
{
    MakeInput(1500);
    // In a 1500-byte file the second report is the last one, coming before the final short read.
    CancelAtReport(2);
    Op().Execute();
    EXPECT_EQ(Op().ChecksumText, "*** Operation cancelled ***");
}

TEST_F(TChecksumTest, RunAfterACancelIsUnaffected)
{
    const std::string path = MakeInput(4000);
    CancelAtReport(1);
    Op().Execute();
    ASSERT_TRUE(TolvaneEngine->Cancelled);
    // The handler is cleared, so the second run is not cancelled; Execute must reset the Cancelled
    // flag itself.
    OnReport = nullptr;
    Op().Execute();
    EXPECT_FALSE(TolvaneEngine->Cancelled);
    EXPECT_EQ(Op().ChecksumText, SystemChecksum(path));
}

TEST_F(TChecksumTest, EmptyFileIsRefusedBeforeAnyReport)
{
    MakeInput(0);
    // A stale text is planted to show that a refused run clears it.
    Op().ChecksumText = "old";
    TScriptedFaults counter;
    try {
        Op().Execute();
        FAIL() << "an empty file was hashed";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), "Input file is empty");
    }
    EXPECT_TRUE(Op().ChecksumText.empty());
    EXPECT_TRUE(Reports.empty());
    // Measured once, never opened for the run itself.
    EXPECT_EQ(counter.Count(TScriptedFaults::kOpenRead), 1);
    EXPECT_EQ(counter.Count(TScriptedFaults::kRead), 0);
}

TEST_F(TChecksumTest, MissingFileRaisesFileNotFound)
{
    Op().FileName = Dir / "missing.bin";
    Op().ChecksumText = "old";
    try {
        Op().Execute();
        FAIL() << "a missing file was hashed";
    } catch (const rtl::EInOutError& e) {
        EXPECT_EQ(e.Message(), "File not found");
    }
    EXPECT_TRUE(Op().ChecksumText.empty());
    EXPECT_TRUE(Reports.empty());
}

// Opening a FIFO would wait for a writer before the first report, out of
// reach of Cancel; it is refused at once with its name.
TEST_F(TChecksumTest, AFifoIsRefusedWithItsNameWithoutWaiting)
{
    const testsupport::TFifoWatch fifo(Dir / "fifo");
    Op().FileName = fifo.Name();
    Op().ChecksumText = "old";
    try {
        Op().Execute();
        ADD_FAILURE() << "a FIFO was hashed";
    } catch (const rtl::EInOutError& e) {
        EXPECT_EQ(e.Message(), "Not a regular file: " + fifo.Name());
    }
    EXPECT_TRUE(Op().ChecksumText.empty());
    EXPECT_TRUE(Reports.empty());
}

TEST_F(TChecksumTest, NameLongerThan255BytesIsRefusedNotCut)
{
    // The first 255 bytes name a file that exists: a cut name would hash it.
    const std::string base = Dir.Path() + "/";
    // The name is exactly 255 bytes, so the test assumes the temporary directory's path is shorter
    // than that.
    const std::string cut = base + std::string(255 - base.size(), 'a');
    testsupport::WriteFile(cut, std::string("data"));
    Op().FileName = cut + "bcdef";
    try {
        Op().Execute();
        FAIL() << "a name of " << Op().FileName.size() << " bytes was accepted";
    } catch (const rtl::Exception& e) {
        // The error names the whole over-long name rather than any prefix of it.
        EXPECT_EQ(e.Message(), rtl::NameTooLongText(Op().FileName));
    }
    EXPECT_TRUE(Op().ChecksumText.empty());
}

struct TFaultCase {
    const char* name;
    TScriptedFaults::TKind kind;
    int err;
    int fromCall;
    const char* message;
    bool reported;  // the run got as far as a progress report
};

// Lets gtest print a failing case by its name rather than by its raw bytes.
void PrintTo(const TFaultCase& c, std::ostream* os)
{
    *os << c.name;
}

class TChecksumFaults : public TChecksumTest, public ::testing::WithParamInterface<TFaultCase> {};

TEST_P(TChecksumFaults, RaiseTheIoErrorLeaveNoTextAndDoNotSpoilTheNextRun)
{
    const TFaultCase& c = GetParam();
    const std::string path = MakeInput(5000);
    Op().ChecksumText = "old";
    {
        TScriptedFaults faults;
        // Scripts the given error for calls of this kind on input.bin, from the fromCall-th such
        // call on.
        faults.Add(c.kind, "input.bin", c.err, c.fromCall);
        // The descriptor count is taken after setting up the faults, so any leak during Execute
        // changes it.
        const std::size_t descriptors = testsupport::OpenDescriptors();
        try {
            Op().Execute();
            FAIL() << c.name << ": no exception";
        } catch (const rtl::EInOutError& e) {
            EXPECT_EQ(e.Message(), c.message) << c.name;
        }
        EXPECT_TRUE(Op().ChecksumText.empty()) << c.name;
        EXPECT_EQ(!Reports.empty(), c.reported) << c.name;
        // Every successful open was closed again, also on the failing path.
        EXPECT_EQ(testsupport::OpenDescriptors(), descriptors) << c.name;
        // Only runs that reached reading had initialised the hash, and they must leave it
        // finalised or wiped.
        if (c.reported) {
            EXPECT_FALSE(Op().Hash->Initialized) << c.name;
        }
    }
    // The faults left scope with their block, so this run must succeed normally.
    Reports.clear();
    Op().Execute();
    EXPECT_EQ(Op().ChecksumText, SystemChecksum(path)) << c.name;
}

// The size is measured through one open and close; the run's own open is the
// second one.
INSTANTIATE_TEST_SUITE_P(
    Seam, TChecksumFaults,
    ::testing::Values(
        TFaultCase{"measuring refused", TScriptedFaults::kOpenRead, EACCES, 1, "Access denied", false},
        TFaultCase{"open for the run refused", TScriptedFaults::kOpenRead, EACCES, 2, "Access denied", false},
        TFaultCase{"first read fails", TScriptedFaults::kRead, EIO, 1, "Disk read error", true},
        TFaultCase{"third read fails", TScriptedFaults::kRead, EIO, 3, "Disk read error", true},
        TFaultCase{"closing after the run fails", TScriptedFaults::kClose, EIO, 2, "Disk read error", true}),
    testsupport::NamedBy([](const TFaultCase& c) { return std::string(c.name); }));

TEST_F(TChecksumTest, ReadFailureWinsOverAFailingClose)
{
    MakeInput(5000);
    TScriptedFaults faults;
    faults.Add(TScriptedFaults::kRead, "input.bin", EIO, 2);
    // Both faults hit the same run. The exception must carry the read's error rather than the
    // close's EBADF.
    faults.Add(TScriptedFaults::kClose, "input.bin", EBADF, 2);
    try {
        Op().Execute();
        FAIL() << "no exception";
    } catch (const rtl::EInOutError& e) {
        EXPECT_EQ(e.Message(), "Disk read error");
    }
    EXPECT_FALSE(Op().Hash->Initialized);
}

TEST_F(TChecksumTest, ProgressHandlersExceptionPassesAfterCleanUp)
{
    const std::string path = MakeInput(3000);
    // The handler throws on the second report, while the file is open and the hash initialised.
    OnReport = [](int count) {
        if (count == 2)
            throw rtl::Exception("handler failed");
    };
    const std::size_t descriptors = testsupport::OpenDescriptors();
    EXPECT_THROW(Op().Execute(), rtl::Exception);
    EXPECT_TRUE(Op().ChecksumText.empty());
    EXPECT_FALSE(Op().Hash->Initialized);
    // The exception passes out only after the file has been closed and the hash cleared.
    EXPECT_EQ(testsupport::OpenDescriptors(), descriptors);
    OnReport = nullptr;
    Op().Execute();
    EXPECT_EQ(Op().ChecksumText, SystemChecksum(path));
}

}  // namespace
