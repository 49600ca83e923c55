/*
 * Drives the engine's compare part through gtest: each test names two files with UseFiles, calls
 * Execute and checks CompareResult (-1 for equal contents, -2 when the sizes differ, else the
 * offset of the first differing byte), the progress fractions gathered by the fixture and the file
 * calls counted by TScriptedFaults. CompareBuffers is also tested alone on hand-filled buffers.
 * Failing runs must raise an exception with a fixed message, leave CompareResult at its earlier
 * value, close every descriptor and report nothing. Some tests change a file from inside a
 * progress report, so the OnReport hook set before Execute times those changes between block
 * reads.
 */
#include "engine/classCompare.h"
#include "engine/classTolvaneMain.h"
#include "rtl/Files.h"
#include "rtl/SysUtils.h"
#include "tests/engine/EngineFixture.h"
#include "tests/support/CaseNames.h"
#include "tests/support/TestFifo.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

using testsupport::TBytes;
using testsupport::OpenDescriptors;
using testsupport::PatternBytes;
using testsupport::TScriptedFaults;
using testsupport::WriteFile;

namespace {

// Expected report for two empty files; ExpectReports matches it with isnan, because NaN never
// compares equal to anything, itself included.
constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();

// Resizes a file in place, possibly while the running compare holds it open; an ASSERT failing
// inside this void helper ends only the helper, not the calling test.
void Truncate(const std::string& name, std::int64_t size)
{
    ASSERT_EQ(::truncate(name.c_str(), size), 0) << name;
}

// Narrows both fractions to double and allows 1e-12, enough for values such as 16384/40000 =
// 0.4096; the size check comes first so the loop never indexes past either vector.
void ExpectReports(const std::vector<long double>& actual, const std::vector<long double>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        if (std::isnan(expected[i])) {
            EXPECT_TRUE(std::isnan(actual[i])) << "report " << i;
        } else {
            EXPECT_NEAR(static_cast<double>(actual[i]), static_cast<double>(expected[i]), 1e-12) << "report " << i;
        }
    }
}

// Fixture whose engine is created anew by TEngineTest::SetUp for each test, so settings and
// results never carry over from one test to the next.
class TCompareTest : public testsupport::TEngineTest {
protected:
    TCompare& Compare() { return *TolvaneEngine->Compare; }

    // The compare result that a run which fails must leave alone.
    static constexpr std::int64_t kEarlierResult = 12345;

    void UseFiles(const std::string& a, const std::string& b)
    {
        Compare().FileName1 = a;
        Compare().FileName2 = b;
    }
};

// The compare works in blocks of 16384 bytes, the unit behind every fraction and every report
// count in the cases below.
TEST_F(TCompareTest, BuffersAreTwoBlocksOf16384Bytes)
{
    EXPECT_EQ(Compare().BufferSize, 16384);
    EXPECT_EQ(Compare().Buffer.size(), 16384u);
    EXPECT_EQ(Compare().Buffer2.size(), 16384u);
}

// Filling the two buffers with different nonzero bytes shows that ClearBuffers zeroes each of
// them, not just the first.
TEST_F(TCompareTest, ClearBuffersZeroesBothBuffers)
{
    std::fill(Compare().Buffer.begin(), Compare().Buffer.end(), 0xAB);
    std::fill(Compare().Buffer2.begin(), Compare().Buffer2.end(), 0xCD);
    Compare().ClearBuffers();
    EXPECT_EQ(Compare().Buffer, TBytes(16384, 0));
    EXPECT_EQ(Compare().Buffer2, TBytes(16384, 0));
}

// One CompareBuffers call: Count is how many leading bytes are compared, Equal and Position the
// results expected after it.
struct TBuffersCase {
    const char* name;
    std::int32_t count;
    std::int32_t diffAt;  // index where Buffer2 differs; -1 for none
    bool equal;
    std::int32_t position;  // 77 stands for "left as it was"
};

class TCompareBuffersCases : public TCompareTest, public ::testing::WithParamInterface<TBuffersCase> {};

TEST_P(TCompareBuffersCases, SetsEqualAndPosition)
{
    const TBuffersCase& c = GetParam();
    // Buffer2 starts as an exact copy of a patterned block, so the only difference is the low bit
    // flipped at DiffAt.
    Compare().Buffer = PatternBytes(16384, 5);
    Compare().Buffer2 = Compare().Buffer;
    if (c.diffAt >= 0)
        Compare().Buffer2[static_cast<std::size_t>(c.diffAt)] ^= 0x01;
    // Position starts at 77 and Equal at the opposite of the expected value, so every assertion
    // sees a value the call itself wrote, except where 77 is meant to survive.
    Compare().Position = 77;
    Compare().Equal = !c.equal;

    Compare().CompareBuffers(c.count);

    EXPECT_EQ(Compare().Equal, c.equal);
    EXPECT_EQ(Compare().Position, c.position);
}

// Position is the count when the compared bytes match and the index of the first difference
// otherwise. A difference at 9000 with a count of 9000 lies outside the compared bytes, so the
// result is equal at 9000. Counts of 0 or below compare nothing and give equal at 0, while 16385,
// one past the block, gives not equal and leaves Position at 77.
INSTANTIATE_TEST_SUITE_P(, TCompareBuffersCases,
                         ::testing::Values(TBuffersCase{"EqualBlock", 16384, -1, true, 16384},
                                           TBuffersCase{"EqualPart", 100, -1, true, 100},
                                           TBuffersCase{"DifferenceAtTheStart", 16384, 0, false, 0},
                                           TBuffersCase{"DifferenceInTheMiddle", 16384, 9000, false, 9000},
                                           TBuffersCase{"DifferenceAtTheEnd", 16384, 16383, false, 16383},
                                           TBuffersCase{"DifferenceBeyondTheCount", 9000, 9000, true, 9000},
                                           TBuffersCase{"CountZero", 0, 0, true, 0},
                                           TBuffersCase{"CountNegative", -3, 0, true, 0},
                                           TBuffersCase{"CountAboveTheBlock", 16385, -1, false, 77}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two file sizes, an optional changed byte, the CompareResult expected and the fraction of every
// progress report, in order.
struct TCompareCase {
    const char* name;
    std::size_t size1;
    std::size_t size2;
    long long diffAt;  // offset where the second file differs; -1 for none
    std::int64_t result;
    std::vector<long double> reports;
};

class TCompareFiles : public TCompareTest, public ::testing::WithParamInterface<TCompareCase> {};

TEST_P(TCompareFiles, GivesTheResultCodeAndOneReportPerBlock)
{
    const TCompareCase& c = GetParam();
    // Equal sizes share a single pattern, so DiffAt is the only place the files can differ;
    // flipping the top bit always changes that byte.
    const TBytes a = PatternBytes(c.size1, 11);
    TBytes b = c.size1 == c.size2 ? a : PatternBytes(c.size2, 11);
    if (c.diffAt >= 0)
        b[static_cast<std::size_t>(c.diffAt)] ^= 0x80;
    WriteFile(Dir / "a", a);
    WriteFile(Dir / "b", b);
    UseFiles(Dir / "a", Dir / "b");
    TScriptedFaults calls;  // no faults: counts the file calls

    Compare().Execute();

    EXPECT_EQ(Compare().CompareResult, c.result);
    EXPECT_FALSE(TolvaneEngine->Cancelled);
    ExpectReports(Reports, c.reports);
    // Each report goes with one read of each file, so the reads total twice the reports, and none
    // at all when there is no report.
    EXPECT_EQ(calls.Count(TScriptedFaults::kRead), 2 * static_cast<int>(c.reports.size()));
    EXPECT_EQ(calls.Count(TScriptedFaults::kOpenRead), 4);  // measured, then opened
    EXPECT_EQ(calls.Count(TScriptedFaults::kClose), 4);
}

// Fractions are bytes done over the file size: 16384/40000 = 0.4096 and 16384/20000 = 0.8192. The
// run stops in the block that holds a difference, so 16389 (index 5 of block two) gives two
// reports and 16383 gives one. An exact multiple such as 32768 needs a third, empty read and gives
// 0, 0.5 and 1. Different sizes give -2 with no report, and two empty files give a single NaN
// report.
INSTANTIATE_TEST_SUITE_P(
    , TCompareFiles,
    ::testing::Values(TCompareCase{"DifferentSizes", 20000, 20001, -1, -2, {}},
                      TCompareCase{"TwoEmptyFiles", 0, 0, -1, -1, {kNaN}},
                      TCompareCase{"FirstBytesDiffer", 100, 100, 0, 0, {0}},
                      TCompareCase{"LastByteOfOneBlockDiffers", 16384, 16384, 16383, 16383, {0}},
                      TCompareCase{"IndexFiveOfTheSecondBlock", 40000, 40000, 16389, 16389, {0, 0.4096L}},
                      TCompareCase{"LastByteOfAShortBlockDiffers", 20000, 20000, 19999, 19999, {0, 0.8192L}},
                      TCompareCase{"EqualMultipleOfTheBlock", 32768, 32768, -1, -1, {0, 0.5L, 1}},
                      TCompareCase{"Equal20000Bytes", 20000, 20000, -1, -1, {0, 0.8192L}}),
    [](const auto& info) { return std::string(info.param.name); });

// Naming the same file twice must still read its contents and find them equal.
TEST_F(TCompareTest, TheSameFileTwiceIsEqual)
{
    WriteFile(Dir / "a", PatternBytes(50000));
    UseFiles(Dir / "a", Dir / "a");
    Compare().Execute();
    EXPECT_EQ(Compare().CompareResult, -1);
}

// Cancel set during report 2 lets that block finish and ends the loop before a third report;
// CompareResult is -1 because no difference came up in the bytes read.
TEST_F(TCompareTest, CancelStopsAfterTheBlockInProgress)
{
    const TBytes data = PatternBytes(5 * 16384);
    WriteFile(Dir / "a", data);
    WriteFile(Dir / "b", data);
    UseFiles(Dir / "a", Dir / "b");
    CancelAtReport(2);

    Compare().Execute();

    EXPECT_TRUE(TolvaneEngine->Cancelled);
    EXPECT_EQ(Reports.size(), 2u);
    EXPECT_EQ(Compare().CompareResult, -1);
}

// A file whose size changes after it was measured: the bytes past the shorter
// read are stale, so the two read counts decide as well. The files are zeros,
// so stale bytes would look equal.
struct TChangeCase {
    const char* name;
    std::int64_t size;
    int file;      // 1 or 2: the file that changes
    int atReport;  // changed during this report, before that block is read
    // Size set by the truncate, shifted by the read-ahead like every other offset in the case.
    std::int64_t newSize;
    long long diffAt;  // a byte of the second file that differs; -1 for none
    std::int64_t result;
};

class TCompareChangingFile : public TCompareTest, public ::testing::WithParamInterface<TChangeCase> {};

TEST_P(TCompareChangingFile, IsNotEqualWhereTheShorterReadEnded)
{
    // The files are read ahead in large reads, and a change to bytes already
    // read can't be seen; so every offset of the case lies past the first read.
    const auto ahead = static_cast<std::int64_t>(rtl::LargeIOBuffer);
    // Both files are LargeIOBuffer zero bytes followed by Size further bytes, which is why every
    // offset and every result below is shifted by that amount.
    const TChangeCase& c = GetParam();
    TBytes b(static_cast<std::size_t>(ahead + c.size), 0);
    if (c.diffAt >= 0)
        b[static_cast<std::size_t>(ahead + c.diffAt)] = 1;
    WriteFile(Dir / "a", TBytes(static_cast<std::size_t>(ahead + c.size), 0));
    WriteFile(Dir / "b", b);
    UseFiles(Dir / "a", Dir / "b");
    const std::string changing = c.file == 1 ? Dir / "a" : Dir / "b";
    // The truncate runs inside the progress callback, that is, between two block reads of the
    // compare in progress.
    OnReport = [&](int count) {
        if (count == c.atReport)
            Truncate(changing, ahead + c.newSize);
    };

    Compare().Execute();

    EXPECT_EQ(Compare().CompareResult, ahead + c.result);
}

// The second file cut from 40000 to 20000 bytes at report 2 gives 20000, where its short read
// ended. A file growing from 20000 to 25000 gives 20000, the end of the file that kept its size,
// even though the zeros added look equal. A real difference at 17000, before the cut, wins with
// 17000. A cut at 16384, exactly a block end, must still give 16384 and not equal.
INSTANTIATE_TEST_SUITE_P(, TCompareChangingFile,
                         ::testing::Values(TChangeCase{"SecondShrinksToABlockEnd", 32768, 2, 2, 16384, -1, 16384},
                                           TChangeCase{"SecondShrinksWithinABlock", 40000, 2, 2, 20000, -1, 20000},
                                           TChangeCase{"FirstShrinksWithinABlock", 40000, 1, 2, 20000, -1, 20000},
                                           TChangeCase{"SecondGrows", 20000, 2, 1, 25000, -1, 20000},
                                           TChangeCase{"FirstGrows", 20000, 1, 1, 25000, -1, 20000},
                                           TChangeCase{"DifferenceBeforeTheShorterEnd", 40000, 2, 2, 20000, 17000,
                                                       17000}),
                         [](const auto& info) { return std::string(info.param.name); });

// Parameter 1 makes the first file the missing one, and 2 the second.
class TCompareMissingFile : public TCompareTest, public ::testing::WithParamInterface<int> {};

TEST_P(TCompareMissingFile, RaisesFileNotFoundAndKeepsTheEarlierResult)
{
    WriteFile(Dir / "present", PatternBytes(100));
    if (GetParam() == 1)
        UseFiles(Dir / "missing", Dir / "present");
    else
        UseFiles(Dir / "present", Dir / "missing");
    Compare().CompareResult = kEarlierResult;
    // Counted before the run, so a descriptor the failure left open shows up as a larger count
    // afterwards.
    const std::size_t descriptors = OpenDescriptors();

    try {
        Compare().Execute();
        // FAIL returns from the test at once, so the checks below run only after the exception was
        // caught.
        FAIL() << "no exception";
    } catch (const rtl::EInOutError& e) {
        EXPECT_EQ(e.Message(), "File not found");
    }
    EXPECT_EQ(Compare().CompareResult, kEarlierResult);
    EXPECT_EQ(OpenDescriptors(), descriptors);
    EXPECT_TRUE(Reports.empty());
}

// Runs the test once with the first file missing and once with the second.
INSTANTIATE_TEST_SUITE_P(, TCompareMissingFile, ::testing::Values(1, 2),
                         testsupport::NamedBy([](int file) { return testsupport::Words("File", file); }));

// Opening a FIFO would wait for a writer before the first report, out of
// reach of Cancel; either file is refused at once with its name.
class TCompareFifo : public TCompareTest, public ::testing::WithParamInterface<int> {};

TEST_P(TCompareFifo, IsRefusedWithItsNameWithoutWaiting)
{
    WriteFile(Dir / "present", PatternBytes(100));
    const testsupport::TFifoWatch fifo(Dir / "fifo");
    if (GetParam() == 1)
        UseFiles(fifo.Name(), Dir / "present");
    else
        UseFiles(Dir / "present", fifo.Name());
    Compare().CompareResult = kEarlierResult;
    const std::size_t descriptors = OpenDescriptors();

    try {
        Compare().Execute();
        // ADD_FAILURE, unlike FAIL, lets the test go on, so the result, descriptor and report
        // checks still run if the call wrongly returned.
        ADD_FAILURE() << "no exception";
    } catch (const rtl::EInOutError& e) {
        EXPECT_EQ(e.Message(), "Not a regular file: " + fifo.Name());
    }
    EXPECT_EQ(Compare().CompareResult, kEarlierResult);
    EXPECT_EQ(OpenDescriptors(), descriptors);
    EXPECT_TRUE(Reports.empty());
}

INSTANTIATE_TEST_SUITE_P(, TCompareFifo, ::testing::Values(1, 2),
                         testsupport::NamedBy([](int file) { return testsupport::Words("File", file); }));

// One scripted failure: the kind of file call, the suffix naming the file it hits, the errno it
// returns, the FromCall value given to TScriptedFaults::Add, and the message the run must raise.
struct TFaultCase {
    const char* name;
    TScriptedFaults::TKind kind;
    const char* suffix;
    int err;
    int fromCall;
    const char* message;
};

class TCompareFault : public TCompareTest, public ::testing::WithParamInterface<TFaultCase> {};

TEST_P(TCompareFault, RaisesClosesBothFilesAndKeepsTheEarlierResult)
{
    const TFaultCase& c = GetParam();
    const TBytes data = PatternBytes(40000);
    WriteFile(Dir / "a", data);
    WriteFile(Dir / "b", data);
    UseFiles(Dir / "a", Dir / "b");
    Compare().CompareResult = kEarlierResult;
    const std::size_t descriptors = OpenDescriptors();
    TScriptedFaults faults;
    faults.Add(c.kind, c.suffix, c.err, c.fromCall);

    try {
        Compare().Execute();
        FAIL() << "no exception";
    } catch (const rtl::EInOutError& e) {
        EXPECT_EQ(e.Message(), c.message);
    }
    EXPECT_EQ(Compare().CompareResult, kEarlierResult);
    EXPECT_EQ(OpenDescriptors(), descriptors);
    // Running is false again, so the run guard was released even though Execute left through an
    // exception.
    EXPECT_FALSE(TolvaneEngine->Running());
}

// The errno chooses the text: EACCES gives Access denied, while EIO on reading the second file or
// on closing the first gives Disk read error.
INSTANTIATE_TEST_SUITE_P(
    , TCompareFault,
    ::testing::Values(TFaultCase{"UnreadableFirst", TScriptedFaults::kOpenRead, "/a", EACCES, 1, "Access denied"},
                      TFaultCase{"SecondCannotBeOpened", TScriptedFaults::kOpenRead, "/b", EACCES, 2, "Access denied"},
                      TFaultCase{"ReadOfTheSecondFails", TScriptedFaults::kRead, "/b", EIO, 2, "Disk read error"},
                      TFaultCase{"CloseFails", TScriptedFaults::kClose, "/a", EIO, 2, "Disk read error"}),
    [](const auto& info) { return std::string(info.param.name); });

class TCompareLongName : public TCompareTest, public ::testing::WithParamInterface<int> {};

TEST_P(TCompareLongName, ANameLongerThan255BytesIsRefusedBeforeAnyFileIsOpened)
{
    const std::string shortName = Dir / "a";
    // The test folder, a slash and enough n's make exactly 256 bytes, one more than the 255 that a
    // name may have.
    const std::string longName = Dir / std::string(256 - Dir.Path().size() - 1, 'n');
    ASSERT_EQ(longName.size(), 256u);
    WriteFile(shortName, PatternBytes(10));
    WriteFile(longName, PatternBytes(10));
    if (GetParam() == 1)
        UseFiles(longName, shortName);
    else
        UseFiles(shortName, longName);
    Compare().CompareResult = kEarlierResult;
    TScriptedFaults calls;

    try {
        Compare().Execute();
        FAIL() << "no exception";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), rtl::NameTooLongText(longName));
    }
    // Not a single open: the name length is checked before either file is measured.
    EXPECT_EQ(calls.Count(TScriptedFaults::kOpenRead), 0);
    EXPECT_EQ(Compare().CompareResult, kEarlierResult);
}

INSTANTIATE_TEST_SUITE_P(, TCompareLongName, ::testing::Values(1, 2),
                         testsupport::NamedBy([](int file) { return testsupport::Words("File", file); }));

TEST_F(TCompareTest, ALateDifferenceBeyond4GiBHasItsExactOffset)
{
    // Sparse files: only the differing byte is stored. Reading holes is far
    // quicker from memory than from a disk's file system.
    const testsupport::TTempDir shm("/dev/shm");
    // 2^32 plus three blocks: 4294967296 + 49152 = 4295016448 bytes in each file.
    const std::int64_t size = (std::int64_t{1} << 32) + 3 * 16384;
    // 4294967301 needs more than 32 bits; keeping only its low 32 bits would give 5.
    const std::int64_t diffAt = (std::int64_t{1} << 32) + 5;
    for (const char* name : {"a", "b"}) {
        const int fd = ::open((shm / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        // ftruncate extends the file without writing, so both files are holes that read back as
        // zeros.
        ASSERT_EQ(::ftruncate(fd, size), 0);
        if (std::string(name) == "b") {
            const char one = 1;
            // A single byte of value 1 is written at the offset, the only difference between the
            // two files.
            ASSERT_EQ(::pwrite(fd, &one, 1, diffAt), 1);
        }
        ::close(fd);
    }
    UseFiles(shm / "a", shm / "b");
    // With no handler DoProgress does nothing, so the run skips storing one report per block, more
    // than 262000 here.
    TolvaneEngine->OnProgress = nullptr;

    Compare().Execute();

    EXPECT_EQ(Compare().CompareResult, diffAt);
}

}  // namespace
