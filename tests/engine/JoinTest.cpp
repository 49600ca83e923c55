/*
 * Drives the engine's join part, which copies the numbered pieces Base.001, Base.002 and on into a
 * single output file. MakePieces writes each piece with its own byte pattern; a test sets FileName
 * to any piece of the set, and maybe OutputDir, runs Execute and checks the output against Concat
 * of the pieces, that the pieces are unchanged, the progress fractions and what the folder lists.
 * The output is Base, or Base.joined when Base already exists, and the set ends at the first
 * missing number. Failing runs are checked for their exact message, closed descriptors and what
 * they leave on disk; TFileSizeLimit makes writes fail past a size as on a full drive, and TSplit
 * makes the pieces for round trips.
 */
#include "engine/classJoin.h"
#include "engine/classSplit.h"
#include "engine/classTolvaneMain.h"
#include "engine/classTolvaneUtils.h"
#include "rtl/SysUtils.h"
#include "tests/engine/EngineFixture.h"
#include "tests/support/CaseNames.h"
#include "tests/support/TestFifo.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::TBytes;
using testsupport::ListDir;
using testsupport::OpenDescriptors;
using testsupport::PatternBytes;
using testsupport::ReadFile;
using testsupport::TScriptedFaults;
using testsupport::WriteFile;

namespace {

// Appends byte vectors end to end, giving the content expected from joining the pieces in number
// order.
TBytes Concat(const std::vector<TBytes>& parts)
{
    TBytes all;
    for (const TBytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The first Count bytes of Data; Count must not exceed the size of Data.
TBytes Prefix(const TBytes& data, std::size_t count)
{
    return TBytes(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(count));
}

// Folder + "/" + as many Fill characters as make the whole name Total bytes
// long, then Ending.
std::string NameOfLength(const std::string& folder, std::size_t total, const std::string& ending, char fill = 'n')
{
    // Total must be at least the folder, the slash and Ending together, for the fill count to be
    // right.
    const std::size_t used = folder.size() + 1 + ending.size();
    return folder + "/" + std::string(total - used, fill) + ending;
}

class TJoinTest : public testsupport::TEngineTest {
protected:
    TJoin& Join() { return *TolvaneEngine->Join; }

    // Writes Base.001, Base.002, ... with the given sizes and distinct bytes.
    std::vector<TBytes> MakePieces(const std::string& base, const std::vector<std::size_t>& sizes)
    {
        std::vector<TBytes> pieces;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            // Seeds from 7 upward give every piece different bytes, so a piece read twice or out
            // of order shows up in the output.
            pieces.push_back(PatternBytes(sizes[i], static_cast<std::uint32_t>(i + 7)));
            WriteFile(base + TTolvaneUtils::PieceNumberSuffix(static_cast<std::int32_t>(i + 1)), pieces.back());
        }
        return pieces;
    }

    void ExpectPiecesUnchanged(const std::string& base, const std::vector<TBytes>& pieces)
    {
        for (std::size_t i = 0; i < pieces.size(); ++i)
            EXPECT_EQ(ReadFile(base + TTolvaneUtils::PieceNumberSuffix(static_cast<std::int32_t>(i + 1))), pieces[i])
                << "piece " << i + 1;
    }
};

// Any piece of the set leads to the same pieces, read from number 1 upwards.
class TJoinChosenPiece : public TJoinTest, public ::testing::WithParamInterface<int> {};

// Choosing piece 1, 3 or 5 gives the same piece 1 name and the same output x, and the folder then
// holds exactly x and its five pieces.
TEST_P(TJoinChosenPiece, JoinsTheWholeSetInNumberOrder)
{
    const std::string x = Dir / "x";
    const auto pieces = MakePieces(x, {16384, 16384, 100, 20000, 7});
    Join().FileName = x + TTolvaneUtils::PieceNumberSuffix(GetParam());
    EXPECT_EQ(Join().GetPieceName(1), x + ".001");
    EXPECT_EQ(Join().GetOutputFileName(), x);

    Join().Execute();

    EXPECT_FALSE(TolvaneEngine->Cancelled);
    EXPECT_EQ(ReadFile(x), Concat(pieces));
    ExpectPiecesUnchanged(x, pieces);
    EXPECT_EQ(ListDir(Dir.Path()).size(), 6u);
    // Every report comes with an empty status text.
    for (const std::string& s : Statuses)
        EXPECT_EQ(s, "");
}

INSTANTIATE_TEST_SUITE_P(, TJoinChosenPiece, ::testing::Values(1, 3, 5),
                         testsupport::NamedBy([](int piece) { return testsupport::Words("Piece", piece); }));

// Number 3 is missing, so the set ends after piece 2 and piece 4 is neither read nor changed.
TEST_F(TJoinTest, StopsAtTheFirstMissingNumber)
{
    const std::string x = Dir / "x";
    const auto pieces = MakePieces(x, {3000, 17000});
    const TBytes fourth = PatternBytes(500, 99);
    WriteFile(x + ".004", fourth);
    Join().FileName = x + ".001";

    Join().Execute();

    EXPECT_FALSE(TolvaneEngine->Cancelled);
    EXPECT_EQ(ReadFile(x), Concat(pieces));
    EXPECT_EQ(ReadFile(x + ".004"), fourth);
}

// Piece n holds n as two bytes, high byte first, so reading 1000 right after 999 shows in the
// output, where an order by text (x.1000 before x.101) would not match; the suffix grows to four
// digits at 1000.
TEST_F(TJoinTest, JoinsPieceOneThousandAfterNineHundredNinetyNine)
{
    // Each piece holds its own number, so the output shows the order read.
    const std::string x = Dir / "x";
    TBytes expected;
    for (int n = 1; n <= 1002; ++n) {
        const TBytes b = {static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n & 0xFF)};
        WriteFile(x + TTolvaneUtils::PieceNumberSuffix(n), b);
        expected.insert(expected.end(), b.begin(), b.end());
    }
    ASSERT_TRUE(testsupport::Exists(x + ".1000"));
    Join().FileName = x + ".1000";
    EXPECT_EQ(Join().GetPieceName(1000), x + ".1000");

    Join().Execute();

    EXPECT_EQ(ReadFile(x), expected);
}

// x already exists, so the output is x.joined; the second and third runs write x.joined again
// rather than moving on to x.joined.joined.
TEST_F(TJoinTest, AnExistingOutputGetsTheJoinedSuffixOnlyOnce)
{
    const std::string x = Dir / "x";
    const auto pieces = MakePieces(x, {20000, 5});
    WriteFile(x, std::string("the original"));
    Join().FileName = x + ".001";
    EXPECT_EQ(Join().GetOutputFileName(), x + ".joined");

    Join().Execute();
    EXPECT_EQ(ReadFile(x + ".joined"), Concat(pieces));

    // A longer leftover is truncated, not appended to or renamed around.
    WriteFile(x + ".joined", PatternBytes(50000, 3));
    Join().Execute();
    EXPECT_EQ(ReadFile(x + ".joined"), Concat(pieces));
    Join().Execute();
    EXPECT_EQ(ReadFile(x + ".joined"), Concat(pieces));

    EXPECT_EQ(ReadFile(x), TBytes({'t', 'h', 'e', ' ', 'o', 'r', 'i', 'g', 'i', 'n', 'a', 'l'}));
    EXPECT_EQ(ListDir(Dir.Path()), (std::vector<std::string>{"x", "x.001", "x.002", "x.joined"}));
}

// A folder named x counts as an existing output, so the output becomes x.joined and the folder is
// kept.
TEST_F(TJoinTest, AFolderWithTheOutputNameCountsAsExisting)
{
    const std::string x = Dir / "x";
    const auto pieces = MakePieces(x, {100, 200});
    testsupport::MakeDir(x);
    Join().FileName = x + ".002";

    Join().Execute();

    EXPECT_TRUE(rtl::DirectoryExists(x));
    EXPECT_EQ(ReadFile(x + ".joined"), Concat(pieces));
}

// A FileName without a full stop: the piece names append .001 to the whole name, and because x
// exists the output is x.joined.
TEST_F(TJoinTest, ANameWithoutAnyFullStopTakesPiecesAfterTheWholeName)
{
    const std::string x = Dir / "x";
    WriteFile(x, std::string("chosen"));
    const auto pieces = MakePieces(x, {10, 20});
    Join().FileName = x;
    EXPECT_EQ(Join().GetPieceName(1), x + ".001");

    Join().Execute();

    EXPECT_EQ(ReadFile(x + ".joined"), Concat(pieces));
    EXPECT_EQ(ReadFile(x), TBytes({'c', 'h', 'o', 's', 'e', 'n'}));
}

// A 0-byte piece between others adds nothing and doesn't end the set.
TEST_F(TJoinTest, AnEmptyPieceInTheMiddleAddsNothing)
{
    const std::string x = Dir / "x";
    const auto pieces = MakePieces(x, {16384, 0, 300});
    Join().FileName = x + ".001";

    Join().Execute();

    EXPECT_EQ(ReadFile(x), Concat(pieces));
}

struct TOutputDirCase {
    const char* name;
    const char* outputDir;  // inside the test folder
    bool exists;            // created (and kept) before the run
    const char* expected;   // the output, inside the test folder
};

class TJoinOutputDir : public TJoinTest, public ::testing::WithParamInterface<TOutputDirCase> {};

// OutputDir is used only while that folder exists: out and out/ both give out/x, while a removed
// folder puts the output x beside the pieces.
TEST_P(TJoinOutputDir, WritesIntoAnExistingFolderElseNextToThePieces)
{
    const TOutputDirCase& c = GetParam();
    const std::string x = Dir / "x";
    const auto pieces = MakePieces(x, {17000, 1});
    testsupport::MakeDir(Dir / "out");
    // The folder is made and then removed, so the Removed case names a folder that no longer
    // exists.
    if (!c.exists) {
        ASSERT_EQ(::rmdir((Dir / "out").c_str()), 0);
    }
    Join().FileName = x + ".001";
    Join().OutputDir = Dir / c.outputDir;
    EXPECT_EQ(Join().GetOutputFileName(), Dir / c.expected);

    Join().Execute();

    EXPECT_EQ(ReadFile(Dir / c.expected), Concat(pieces));
    ExpectPiecesUnchanged(x, pieces);
}

INSTANTIATE_TEST_SUITE_P(, TJoinOutputDir,
                         ::testing::Values(TOutputDirCase{"Folder", "out", true, "out/x"},
                                           TOutputDirCase{"TrailingSlash", "out/", true, "out/x"},
                                           TOutputDirCase{"Removed", "out", false, "x"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TProgressCase {
    const char* name;
    std::vector<std::size_t> sizes;
    std::vector<long double> reports;  // NaN and infinity stand for themselves
};

class TJoinProgress : public TJoinTest, public ::testing::WithParamInterface<TProgressCase> {};

TEST_P(TJoinProgress, ReportsOncePerIterationIncludingEmptyReads)
{
    const TProgressCase& c = GetParam();
    const std::string x = Dir / "x";
    const auto pieces = MakePieces(x, c.sizes);
    Join().FileName = x + ".001";

    Join().Execute();

    // The counts must match first, since the loop below indexes both vectors.
    ASSERT_EQ(Reports.size(), c.reports.size());
    for (std::size_t i = 0; i < Reports.size(); ++i) {
        if (std::isnan(c.reports[i])) {
            EXPECT_TRUE(std::isnan(Reports[i])) << "report " << i;
        } else if (std::isinf(c.reports[i])) {
            EXPECT_EQ(Reports[i], c.reports[i]) << "report " << i;
        } else {
            EXPECT_NEAR(static_cast<double>(Reports[i]), static_cast<double>(c.reports[i]), 1e-12) << "report " << i;
        }
    }
    EXPECT_EQ(ReadFile(x), Concat(pieces));
}

constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();
constexpr long double kInf = std::numeric_limits<long double>::infinity();

// Each report counts 16384 bytes per earlier read over the total of all pieces. Two pieces of
// 20000 give four reports: 0, 16384/40000 = 0.4096, 0.8192 and 1.2288, so the fraction can pass 1.
// One piece of exactly 16384 gives 0 and 1. Two empty pieces give 0/0 = NaN and then 16384/0 =
// infinity.
INSTANTIATE_TEST_SUITE_P(
    , TJoinProgress,
    ::testing::Values(TProgressCase{"OneFullBlock", {16384}, {0, 1}},
                      TProgressCase{"TwoPiecesOf20000", {20000, 20000}, {0, 0.4096L, 0.8192L, 1.2288L}},
                      TProgressCase{"AllPiecesEmpty", {0, 0}, {kNaN, kInf}}),
    [](const auto& info) { return std::string(info.param.name); });

// Cancel during report 2 lets that block be copied, then the partial output x is removed; the
// pieces and the descriptor count are as before.
TEST_F(TJoinTest, CancelDeletesTheOutputAndLeavesThePieces)
{
    const std::string x = Dir / "x";
    const auto pieces = MakePieces(x, {40000, 40000});
    Join().FileName = x + ".001";
    const std::size_t descriptors = OpenDescriptors();
    CancelAtReport(2);

    Join().Execute();

    EXPECT_TRUE(TolvaneEngine->Cancelled);
    EXPECT_EQ(Reports.size(), 2u);  // the block in progress is copied, then the run stops
    EXPECT_FALSE(testsupport::Exists(x));
    ExpectPiecesUnchanged(x, pieces);
    EXPECT_EQ(OpenDescriptors(), descriptors);
}

// A write to x that keeps only 10 bytes, met in a run cancelled at report 1, must not come out as
// an exception, and the output is still removed.
TEST_F(TJoinTest, ACancelledRunReportsNoShortWrite)
{
    const std::string x = Dir / "x";
    MakePieces(x, {40000});
    Join().FileName = x + ".001";
    TScriptedFaults faults;
    faults.Add(TScriptedFaults::kShortWrite, "/x", 10);
    CancelAtReport(1);

    EXPECT_NO_THROW(Join().Execute());

    EXPECT_TRUE(TolvaneEngine->Cancelled);
    EXPECT_FALSE(testsupport::Exists(x));
}

// SplitSize is in kilobytes; the byte counts sit on and around its multiples (1023, 1024, 16384,
// 16385), so the last piece is full, short or a single byte.
struct TRoundTripCase {
    std::size_t size;
    std::int64_t splitSize;  // kilobytes
};

class TJoinRoundTrip : public TJoinTest, public ::testing::WithParamInterface<TRoundTripCase> {};

TEST_P(TJoinRoundTrip, JoinGivesBackWhatSplitCut)
{
    const TRoundTripCase& c = GetParam();
    const std::string input = Dir / "in.bin";
    const TBytes data = PatternBytes(c.size, static_cast<std::uint32_t>(c.size));
    WriteFile(input, data);
    testsupport::MakeDir(Dir / "pieces");
    testsupport::MakeDir(Dir / "out");
    TSplit& split = *TolvaneEngine->Split;
    split.FileName = input;
    split.OutputDir = Dir / "pieces";
    split.SplitSize = c.splitSize;
    split.Execute();

    // The name of piece 1 comes from Split itself, and the output takes the input's name, in.bin,
    // inside OutputDir.
    Join().FileName = split.GetPieceName(1);
    Join().OutputDir = Dir / "out";
    Join().Execute();

    EXPECT_EQ(ReadFile(Dir / "out/in.bin"), data);
}

INSTANTIATE_TEST_SUITE_P(, TJoinRoundTrip,
                         ::testing::Values(TRoundTripCase{1, 1}, TRoundTripCase{1023, 1}, TRoundTripCase{1024, 1},
                                           TRoundTripCase{5000, 2}, TRoundTripCase{16384, 16},
                                           TRoundTripCase{16385, 16}, TRoundTripCase{65536, 32},
                                           TRoundTripCase{100000, 1}, TRoundTripCase{100000, 16},
                                           TRoundTripCase{200001, 3}),
                         testsupport::NamedBy([](const TRoundTripCase& c) {
                             return testsupport::Words("Bytes", c.size, "Kilobytes", c.splitSize);
                         }));

// Chosen piece 2 without a piece 1 raises File not found before any output is created or any
// report made.
TEST_F(TJoinTest, WithoutPieceOneNoOutputIsCreated)
{
    const std::string x = Dir / "x";
    WriteFile(x + ".002", PatternBytes(100));
    WriteFile(x + ".003", PatternBytes(100));
    Join().FileName = x + ".002";

    try {
        Join().Execute();
        FAIL() << "no exception";
    } catch (const rtl::EInOutError& e) {
        EXPECT_EQ(e.Message(), "File not found");
    }
    EXPECT_FALSE(testsupport::Exists(x));
    EXPECT_TRUE(Reports.empty());
}

struct TFaultCase {
    const char* name;
    TScriptedFaults::TKind kind;
    const char* suffix;
    int err;  // errno, or the count a short write keeps
    int fromCall;
    bool ioError;  // an EInOutError, else the plain exception
    const char* message;
    long long outputSize;  // bytes of the output left on disk; -1: none
};

class TJoinFault : public TJoinTest, public ::testing::WithParamInterface<TFaultCase> {};

// The pieces are only read; OutputSize gives what the failed run leaves in x.
TEST_P(TJoinFault, RaisesClosesEverythingAndNeverTouchesThePieces)
{
    const TFaultCase& c = GetParam();
    const std::string x = Dir / "x";
    const auto pieces = MakePieces(x, {20000, 20000});
    Join().FileName = x + ".001";
    const std::size_t descriptors = OpenDescriptors();
    TScriptedFaults faults;
    faults.Add(c.kind, c.suffix, c.err, c.fromCall);

    try {
        Join().Execute();
        FAIL() << "no exception";
    } catch (const rtl::EInOutError& e) {
        EXPECT_TRUE(c.ioError);
        EXPECT_EQ(e.Message(), c.message);
    } catch (const rtl::Exception& e) {
        EXPECT_FALSE(c.ioError);
        EXPECT_EQ(e.Message(), c.message);
    }

    EXPECT_EQ(OpenDescriptors(), descriptors);
    EXPECT_FALSE(TolvaneEngine->Running());
    ExpectPiecesUnchanged(x, pieces);
    if (c.outputSize < 0) {
        EXPECT_FALSE(testsupport::Exists(x));
    } else {
        EXPECT_EQ(ReadFile(x), Prefix(Concat(pieces), static_cast<std::size_t>(c.outputSize)));
    }
}

// A failure while measuring .002, or a refused output, leaves no x. Once x is open it keeps what
// was written: 20000 when piece 2 can't be opened or read, 16384 when the second write fails,
// 16384 + 100 = 16484 when the second write keeps only 100 bytes, and all 40000 when closing x
// fails. A short write raises a plain Exception, the others EInOutError.
INSTANTIATE_TEST_SUITE_P(
    , TJoinFault,
    ::testing::Values(
        TFaultCase{"PieceCannotBeMeasured", TScriptedFaults::kOpenRead, ".002", EACCES, 1, true, "Access denied", -1},
        TFaultCase{"OutputCannotBeCreated", TScriptedFaults::kOpenWrite, "/x", EACCES, 1, true, "Access denied", -1},
        TFaultCase{"LaterPieceCannotBeOpened", TScriptedFaults::kOpenRead, ".002", EACCES, 2, true, "Access denied",
                   20000},
        TFaultCase{"ReadFails", TScriptedFaults::kRead, ".002", EIO, 1, true, "Disk read error", 20000},
        TFaultCase{"WriteFails", TScriptedFaults::kWrite, "/x", EIO, 2, true, "Disk write error", 16384},
        TFaultCase{"ShortWrite", TScriptedFaults::kShortWrite, "/x", 100, 2, false,
                   "Destination drive full or not ready", 16384 + 100},
        TFaultCase{"OutputCloseFails", TScriptedFaults::kClose, "/x", EIO, 1, true, "Disk write error", 40000}),
    [](const auto& info) { return std::string(info.param.name); });

// Names built from the chosen piece that don't fit in 255 bytes are refused
// before anything is written, never cut into another name.
TEST_F(TJoinTest, AChosenNameLongerThan255BytesIsRefused)
{
    // 256 bytes including .001, so the run is refused and the folder still holds only the chosen
    // file.
    const std::string chosen = NameOfLength(Dir.Path(), 256, ".001");
    WriteFile(chosen, PatternBytes(10));
    Join().FileName = chosen;

    try {
        Join().Execute();
        FAIL() << "no exception";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), rtl::NameTooLongText(chosen));
    }
    EXPECT_EQ(ListDir(Dir.Path()).size(), 1u);
}

TEST_F(TJoinTest, APieceNameLongerThan255BytesIsRefused)
{
    // The chosen file fits; its first piece needs four bytes more.
    const std::string chosen = NameOfLength(Dir.Path(), 253, "");
    WriteFile(chosen, PatternBytes(10));
    WriteFile(chosen + ".001", PatternBytes(10));
    Join().FileName = chosen;

    try {
        Join().Execute();
        FAIL() << "no exception";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), rtl::NameTooLongText(chosen + ".001"));
    }
    // Nothing was added to the folder and no report was made.
    EXPECT_EQ(ListDir(Dir.Path()).size(), 2u);
    EXPECT_TRUE(Reports.empty());
}

TEST_F(TJoinTest, AnOutputNameLongerThan255BytesIsRefused)
{
    const std::string x = Dir / "x";
    MakePieces(x, {10});
    const std::string out = NameOfLength(Dir.Path(), 254, "", 'o');  // out + "/x" is 256
    testsupport::MakeDir(out);
    Join().FileName = x + ".001";
    Join().OutputDir = out;

    try {
        Join().Execute();
        FAIL() << "no exception";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), rtl::NameTooLongText(out + "/x"));
    }
    EXPECT_TRUE(ListDir(out).empty());
}

TEST_F(TJoinTest, AJoinedNameLongerThan255BytesIsRefused)
{
    // Pieces and output fit; the output exists and its joined name doesn't fit.
    const std::string base = NameOfLength(Dir.Path(), 250, "");
    // Base is 250 bytes, so Base.001 (254) fits and Base.joined (257) doesn't.
    const auto pieces = MakePieces(base, {10});
    WriteFile(base, std::string("taken"));
    Join().FileName = base + ".001";

    try {
        Join().Execute();
        FAIL() << "no exception";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), rtl::NameTooLongText(base + ".joined"));
    }
    EXPECT_EQ(ListDir(Dir.Path()).size(), 2u);
    // The existing file named Base keeps its bytes.
    EXPECT_EQ(ReadFile(base), TBytes({'t', 'a', 'k', 'e', 'n'}));
}

}  // namespace

namespace {

// A drive that fills while the output is written: in the middle of the
// second piece, or of the last one.
class TJoinFullDrive : public TJoinTest, public ::testing::WithParamInterface<std::uint64_t> {};

TEST_P(TJoinFullDrive, ReportsTheFullDestinationAndKeepsWhatFitted)
{
    const std::string x = Dir / "x";
    // Pieces of 1048576, 1048576 and 500000 bytes: the limit 1500000 falls inside piece 2 (1048576
    // to 2097152) and 2500000 inside piece 3 (2097152 to 2597152).
    const auto pieces = MakePieces(x, {1 << 20, 1 << 20, 500000});
    Join().FileName = x + ".001";
    try {
        // The limit lives only inside the try block, so it is lifted, on unwinding too, before the
        // checks read the files.
        testsupport::TFileSizeLimit limit(GetParam());
        Join().Execute();
        FAIL() << "no exception";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), "Destination drive full or not ready");
    }
    // x keeps exactly the bytes that fitted under the limit.
    EXPECT_EQ(testsupport::SizeOf(x), static_cast<std::int64_t>(GetParam()));
    ExpectPiecesUnchanged(x, pieces);
}

INSTANTIATE_TEST_SUITE_P(Limits, TJoinFullDrive, ::testing::Values(1500000u, 2500000u),
                         testsupport::NamedBy([](unsigned limit) { return testsupport::Words("Limit", limit); }));

}  // namespace

namespace {

struct TCrossDriveCase {
    const char* name;
    bool acrossFileSystems;  // pieces on the build tree's disk, output in /dev/shm
    std::vector<std::size_t> sizes;
    int liftAtReport;  // the report at which space comes back; 0: never
};

// The drive holding the output fills after 106496 bytes, in the middle of a
// stretch that the copy moves at once.
class TJoinFullDestination : public TJoinTest, public ::testing::WithParamInterface<TCrossDriveCase> {};

TEST_P(TJoinFullDestination, NeverSkipsAByteAndReportsWhatDidNotFit)
{
    const TCrossDriveCase& c = GetParam();
    testsupport::TTempDir disk(testsupport::WorkingFolder());
    const testsupport::TTempDir memory("/dev/shm");
    // The cross-file-system case has nothing to test when /dev/shm lies on the same device as the
    // build tree.
    if (c.acrossFileSystems && testsupport::DeviceOf(disk.Path()) == testsupport::DeviceOf(memory.Path()))
        GTEST_SKIP() << "/dev/shm is on the build tree's file system";
    const std::string x = disk / "x";
    const auto pieces = MakePieces(x, c.sizes);
    const std::string outDir = c.acrossFileSystems ? memory.Path() : disk / "out";
    if (!c.acrossFileSystems)
        testsupport::MakeDir(outDir);
    Join().FileName = x + ".001";
    Join().OutputDir = outDir;
    // Held in an optional so that a report can lift the limit by resetting it.
    std::optional<testsupport::TFileSizeLimit> limit(std::in_place, 106496);
    OnReport = [&](int count) {
        if (count == c.liftAtReport)
            limit.reset();
    };

    std::string message = "(completed)";
    try {
        Join().Execute();
    } catch (const rtl::Exception& e) {
        message = e.Message();
    }
    // Lifted before the output is read back, whatever the run did.
    limit.reset();

    const TBytes all = Concat(pieces);
    const TBytes out = ReadFile(outDir + "/x");
    // With space back at report 2 the output must be whole; otherwise it is exactly 106496 bytes,
    // 6.5 blocks of 16384, equal to the start of the pieces with no byte skipped.
    if (c.liftAtReport != 0) {
        EXPECT_EQ(message, "(completed)");
        EXPECT_EQ(out, all);
    } else {
        EXPECT_EQ(message, "Destination drive full or not ready");
        EXPECT_EQ(out.size(), 106496u);
        EXPECT_EQ(out, Prefix(all, out.size()));
    }
    ExpectPiecesUnchanged(x, pieces);
}

INSTANTIATE_TEST_SUITE_P(, TJoinFullDestination,
                         ::testing::Values(TCrossDriveCase{"ThroughMemoryStaysFull", true, {120000}, 0},
                                           TCrossDriveCase{"ThroughMemorySpaceComesBack", true, {300000, 50000}, 2},
                                           TCrossDriveCase{"InTheKernelStaysFull", false, {120000}, 0},
                                           TCrossDriveCase{"InTheKernelSpaceComesBack", false, {300000, 50000}, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

struct TOutputLinkCase {
    const char* name;
    int piece;  // the piece that the output name refers to
    bool symbolic;
};

class TJoinOutputIsAPiece : public TJoinTest, public ::testing::WithParamInterface<TOutputLinkCase> {};

// x exists, so the output is x.joined, linked to piece 1 (already read) or to a later piece still
// to read; the run must refuse before writing, and the linked piece keeps its bytes.
TEST_P(TJoinOutputIsAPiece, IsRefusedBeforeAnythingIsOpenedForWriting)
{
    const TOutputLinkCase& c = GetParam();
    const std::string x = Dir / "x";
    const auto pieces = MakePieces(x, {20000, 20000, 300});
    WriteFile(x, std::string("taken"));  // so the output is x.joined
    const std::string piece = x + TTolvaneUtils::PieceNumberSuffix(c.piece);
    const std::string output = x + ".joined";
    ASSERT_EQ(c.symbolic ? ::symlink(piece.c_str(), output.c_str()) : ::link(piece.c_str(), output.c_str()), 0);
    Join().FileName = x + ".001";
    ASSERT_EQ(Join().GetOutputFileName(), output);

    try {
        // The limit bounds what a run that failed to refuse could write.
        testsupport::TFileSizeLimit limit(1 << 20);
        Join().Execute();
        FAIL() << "no exception";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), "The output file is one of the pieces: " + output);
    }
    ExpectPiecesUnchanged(x, pieces);
    EXPECT_EQ(ReadFile(output), pieces[c.piece - 1]);
    EXPECT_TRUE(Reports.empty());
}

INSTANTIATE_TEST_SUITE_P(, TJoinOutputIsAPiece,
                         ::testing::Values(TOutputLinkCase{"SymbolicLinkToPieceOne", 1, true},
                                           TOutputLinkCase{"SymbolicLinkToAPieceStillToRead", 2, true},
                                           TOutputLinkCase{"HardLinkToPieceOne", 1, false},
                                           TOutputLinkCase{"HardLinkToAPieceStillToRead", 3, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The output folder is removed, or moved away, while the output is written;
// or moved away and replaced by a new folder with another file of the
// output's name.
enum class TGone { Removed, Moved, Replaced };

// Case name used both for the test's name and for gtest's printing of the parameter.
const char* NameOf(TGone gone)
{
    switch (gone) {
    case TGone::Removed: return "Removed";
    case TGone::Moved: return "Moved";
    case TGone::Replaced: break;
    }
    return "Replaced";
}

// Lets gtest print the parameter by name in its failure messages.
void PrintTo(TGone gone, std::ostream* os)
{
    *os << NameOf(gone);
}

class TJoinOutputGone : public TJoinTest, public ::testing::WithParamInterface<TGone> {};

TEST_P(TJoinOutputGone, FailsInsteadOfCompleting)
{
    const TGone gone = GetParam();
    const std::string x = Dir / "x";
    const auto pieces = MakePieces(x, {40000, 40000});
    const std::string out = Dir / "out";
    testsupport::MakeDir(out);
    Join().FileName = x + ".001";
    Join().OutputDir = out;
    const TBytes stranger = PatternBytes(300, 41);
    // At report 2 the output folder is removed, moved, or moved and replaced while out/x is open
    // in it.
    OnReport = [&](int count) {
        if (count != 2)
            return;
        if (gone == TGone::Removed) {
            std::filesystem::remove_all(out);
            return;
        }
        std::filesystem::rename(out, Dir / "moved");
        if (gone == TGone::Replaced) {
            testsupport::MakeDir(out);
            WriteFile(out + "/x", stranger);
        }
    };

    try {
        Join().Execute();
        FAIL() << "no exception";
    } catch (const rtl::Exception& e) {
        // The run fails with the output's name instead of completing.
        EXPECT_EQ(e.Message(), "The output file no longer exists: " + out + "/x");
    }
    EXPECT_FALSE(TolvaneEngine->Cancelled);
    ExpectPiecesUnchanged(x, pieces);
    // No output appears beside the pieces in place of the missing folder.
    EXPECT_FALSE(testsupport::Exists(x));
    // The file that now stands at out/x belongs to someone else and must be left as it was.
    if (gone == TGone::Replaced) {
        EXPECT_EQ(ListDir(out), std::vector<std::string>{"x"});
        EXPECT_EQ(ReadFile(out + "/x"), stranger);
    } else {
        EXPECT_FALSE(testsupport::Exists(out));
    }
    // The moved file holds all 80000 bytes: writing went on through the open file, and the failure
    // came after it.
    if (gone != TGone::Removed) {
        EXPECT_EQ(ReadFile(Dir / "moved/x"), Concat(pieces));
    }
}

INSTANTIATE_TEST_SUITE_P(, TJoinOutputGone, ::testing::Values(TGone::Removed, TGone::Moved, TGone::Replaced),
                         [](const auto& info) { return std::string(NameOf(info.param)); });

// A nested Execute from inside report 2 is refused by the run guard, and the FileName and
// OutputDir it changed don't reach the run in progress.
TEST_F(TJoinTest, SettingsChangedDuringTheRunWaitForTheNextRun)
{
    const std::string x = Dir / "x";
    const std::string y = Dir / "y";
    const auto pieces = MakePieces(x, {20000, 20000, 20000});
    MakePieces(y, {1000, 2000, 3000, 4000});
    testsupport::MakeDir(Dir / "elsewhere");
    Join().FileName = x + ".001";
    std::string refused;
    OnReport = [&](int count) {
        if (count != 2)
            return;
        Join().FileName = y + ".001";
        Join().OutputDir = Dir / "elsewhere";
        try {
            Join().Execute();
        } catch (const rtl::Exception& e) {
            refused = e.Message();
        }
    };

    Join().Execute();

    EXPECT_EQ(refused, "Another operation is running.");
    EXPECT_EQ(ReadFile(x), Concat(pieces));
    EXPECT_TRUE(ListDir(Dir / "elsewhere").empty());
    EXPECT_FALSE(testsupport::Exists(y));
    EXPECT_EQ(Join().FileName, y + ".001");  // the caller's values stay
}

// A backslash is part of a name, not a folder separator: the pieces of
// "a\b.bin" are its own, another file b.bin keeps its pieces, and the join
// rebuilds "a\b.bin".
TEST_F(TJoinTest, ABackslashInTheNameIsPartOfItThroughSplitAndJoin)
{
    testsupport::MakeDir(Dir / "in");
    testsupport::MakeDir(Dir / "out");
    testsupport::MakeDir(Dir / "back");
    const std::string input = Dir / "in/a\\b.bin";
    const TBytes data = PatternBytes(5000, 21);
    WriteFile(input, data);
    // b.bin's own pieces lie in the same output folder and must come through the split unchanged.
    const auto others = MakePieces(Dir / "out/b.bin", {2048, 100});
    TSplit& split = *TolvaneEngine->Split;
    split.FileName = input;
    split.OutputDir = Dir / "out";
    // 5000 bytes in pieces of 2 kilobytes give three pieces, as the listing below expects.
    split.SplitSize = 2;

    split.Execute();

    EXPECT_EQ(ListDir(Dir / "out"),
              (std::vector<std::string>{"a\\b.bin.001", "a\\b.bin.002", "a\\b.bin.003", "b.bin.001", "b.bin.002"}));
    ExpectPiecesUnchanged(Dir / "out/b.bin", others);
    EXPECT_EQ(Concat({ReadFile(Dir / "out/a\\b.bin.001"), ReadFile(Dir / "out/a\\b.bin.002"),
                      ReadFile(Dir / "out/a\\b.bin.003")}),
              data);

    Join().FileName = Dir / "out/a\\b.bin.002";
    Join().OutputDir = Dir / "back";
    EXPECT_EQ(Join().GetOutputFileName(), Dir / "back/a\\b.bin");
    Join().Execute();

    EXPECT_EQ(ListDir(Dir / "back"), std::vector<std::string>{"a\\b.bin"});
    EXPECT_EQ(ReadFile(Dir / "back/a\\b.bin"), data);
}

// The output name is a link that leads, maybe through further links, to the
// number just after the last piece: opening the output would create that
// piece, and the run would read its own output as it.
struct TOutputLeadsOnCase {
    const char* name;
    const char* output;   // the link, inside the test's folder
    const char* target;   // what it holds; "@" stands for the test's folder
    const char* between;  // a second link that the first leads to, or null
    bool outputDir;       // the output goes into the folder "out"
};

class TJoinOutputLeadsToTheNextPiece : public TJoinTest, public ::testing::WithParamInterface<TOutputLeadsOnCase> {};

TEST_P(TJoinOutputLeadsToTheNextPiece, IsRefusedBeforeAnythingIsWritten)
{
    const TOutputLeadsOnCase& c = GetParam();
    const std::string x = Dir / "x";
    const auto pieces = MakePieces(x, {20000, 20000, 300});
    WriteFile(x, std::string("taken"));  // so the output is x.joined
    testsupport::MakeDir(Dir / "out");
    testsupport::MakeDir(Dir / "sub");
    WriteFile(Dir / "out/x", std::string("taken"));
    // A leading @ is replaced by the test folder's path, to make an absolute target.
    std::string target = c.target;
    if (target.front() == '@')
        target = Dir.Path() + target.substr(1);
    const std::string output = Dir / c.output;
    // With Between, the output links to that second link, which links to the target.
    if (c.between) {
        ASSERT_EQ(::symlink(target.c_str(), (Dir / c.between).c_str()), 0);
        ASSERT_EQ(::symlink(c.between, output.c_str()), 0);
    } else {
        ASSERT_EQ(::symlink(target.c_str(), output.c_str()), 0);
    }
    // Chosen piece 2 of a set of three, so x.004 is the number right after the last piece.
    Join().FileName = x + ".002";
    if (c.outputDir)
        Join().OutputDir = Dir / "out";
    ASSERT_EQ(Join().GetOutputFileName(), output);

    try {
        testsupport::TFileSizeLimit limit(1 << 20);
        Join().Execute();
        ADD_FAILURE() << "no exception";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), "The output file would become a piece: " + output);
    }
    // x.004 was never created through the link.
    EXPECT_FALSE(testsupport::Exists(x + ".004"));
    ExpectPiecesUnchanged(x, pieces);
    EXPECT_TRUE(Reports.empty());
}

// The target is relative to the link's folder, absolute, spelled through sub/.., reached through a
// second link y, or ../x.004 from out, where out/x exists so the output is out/x.joined.
INSTANTIATE_TEST_SUITE_P(, TJoinOutputLeadsToTheNextPiece,
                         ::testing::Values(TOutputLeadsOnCase{"Relative", "x.joined", "x.004", nullptr, false},
                                           TOutputLeadsOnCase{"Absolute", "x.joined", "@/x.004", nullptr, false},
                                           TOutputLeadsOnCase{"ThroughAnotherSpellingOfTheFolder", "x.joined",
                                                              "sub/../x.004", nullptr, false},
                                           TOutputLeadsOnCase{"ThroughASecondLink", "x.joined", "x.004", "y", false},
                                           TOutputLeadsOnCase{"FromTheOutputFolder", "out/x.joined", "../x.004",
                                                              nullptr, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A FIFO where the join opens a piece or its output would block the opening
// until its other end came; the run is refused before anything is written.
struct TFifoCase {
    const char* name;
    const char* suffix;  // where the FIFO stands: Base + suffix
};

class TJoinMeetsAFifo : public TJoinTest, public ::testing::WithParamInterface<TFifoCase> {};

TEST_P(TJoinMeetsAFifo, IsRefusedWithItsNameWithoutWaiting)
{
    const std::string x = Dir / "x";
    const auto pieces = MakePieces(x, {20000, 300});
    WriteFile(x, std::string("taken"));  // so the output is x.joined
    // The FIFO stands at x.003, where a next piece would be looked for, or at x.joined, the
    // output.
    const testsupport::TFifoWatch fifo(x + GetParam().suffix);
    Join().FileName = x + ".001";

    try {
        testsupport::TFileSizeLimit limit(1 << 20);
        Join().Execute();
        ADD_FAILURE() << "no exception";
    } catch (const rtl::EInOutError& e) {
        EXPECT_EQ(e.Message(), "Not a regular file: " + fifo.Name());
    }
    ExpectPiecesUnchanged(x, pieces);
    // The listing is what it was before the run: no output was created.
    EXPECT_EQ(ListDir(Dir.Path()),
              (std::vector<std::string>{"x", "x.001", "x.002", "x" + std::string(GetParam().suffix)}));
    EXPECT_TRUE(Reports.empty());
}

INSTANTIATE_TEST_SUITE_P(, TJoinMeetsAFifo,
                         ::testing::Values(TFifoCase{"NamedLikeTheNextPiece", ".003"},
                                           TFifoCase{"AsTheOutput", ".joined"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A file in a folder whose name holds a full stop, with a set of pieces
// named after that folder in the folder above: the join takes the pieces
// beside the chosen file and writes beside them, whichever of them is chosen.
struct TDottedFolderCase {
    const char* name;
    const char* chosen;   // inside my.dir
    bool fileExists;      // my.dir/film, a file of its own, exists
    const char* written;  // the output, inside my.dir
};

// Lets gtest print the case by its name.
void PrintTo(const TDottedFolderCase& c, std::ostream* os)
{
    *os << c.name;
}

class TJoinInADottedFolder : public TJoinTest, public ::testing::WithParamInterface<TDottedFolderCase> {};

TEST_P(TJoinInADottedFolder, TakesThePiecesInsideTheChosenFilesFolderAndWritesThere)
{
    const TDottedFolderCase& c = GetParam();
    const std::string folder = Dir / "my.dir";
    testsupport::MakeDir(folder);
    const auto pieces = MakePieces(folder + "/film", {20000, 16384, 300});
    // Pieces my.001 and my.002 in the folder above share the folder's name up to its full stop;
    // the join must not take them.
    const auto decoys = MakePieces(Dir / "my", {700, 800});
    if (c.fileExists)
        WriteFile(folder + "/film", std::string("chosen"));
    Join().FileName = folder + "/" + c.chosen;
    // Piece names cut only the chosen file's own extension, never at the full stop in its folder's
    // name.
    EXPECT_EQ(Join().GetPieceName(1), folder + "/film.001");
    EXPECT_EQ(Join().GetOutputFileName(), folder + "/" + c.written);

    testsupport::TFileSizeLimit limit(1 << 20);
    Join().Execute();

    // The folder above holds what it held, and the output is beside the pieces.
    EXPECT_EQ(ListDir(Dir.Path()), (std::vector<std::string>{"my.001", "my.002", "my.dir"}));
    ExpectPiecesUnchanged(Dir / "my", decoys);
    // The output is added to the expected listing, and film too when it exists, then sorted to
    // match ListDir's order.
    std::vector<std::string> inside{"film.001", "film.002", "film.003", c.written};
    if (c.fileExists)
        inside.push_back("film");
    std::sort(inside.begin(), inside.end());
    ASSERT_EQ(ListDir(folder), inside);
    EXPECT_EQ(ReadFile(folder + "/" + c.written), Concat(pieces));
    ExpectPiecesUnchanged(folder + "/film", pieces);
    if (c.fileExists) {
        EXPECT_EQ(ReadFile(folder + "/film"), TBytes({'c', 'h', 'o', 's', 'e', 'n'}));
    }
}

INSTANTIATE_TEST_SUITE_P(, TJoinInADottedFolder,
                         ::testing::Values(TDottedFolderCase{"TheFileWithoutExtension", "film", true, "film.joined"},
                                           TDottedFolderCase{"ItsSecondPiece", "film.002", false, "film"},
                                           TDottedFolderCase{"ItsSecondPieceBesideTheFile", "film.002", true,
                                                             "film.joined"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// What stands at the output name x.joined (x itself exists) when a run is
// cancelled at its third report.
struct TCancelCase {
    const char* name;
    const char* link;      // x.joined is a symbolic link holding this, or null
    bool userFile;         // keep.dat (the link's target) or x.joined holds the user's bytes
    bool movedOn;          // at the second report another program moves prec onto x.joined
    bool outputNameStays;  // x.joined is still there afterwards
};

// Lets gtest print the case by its name.
void PrintTo(const TCancelCase& c, std::ostream* os)
{
    *os << c.name;
}

class TJoinCancelRemovesWhatItWrote : public TJoinTest, public ::testing::WithParamInterface<TCancelCase> {};

TEST_P(TJoinCancelRemovesWhatItWrote, AndOnlyWhileItIsStillThatFile)
{
    const TCancelCase& c = GetParam();
    const std::string x = Dir / "x";
    const auto pieces = MakePieces(x, {100000, 100000, 100000});
    WriteFile(x, std::string("taken"));
    testsupport::MakeDir(Dir / "far");
    const std::string output = x + ".joined";
    // The user's bytes go into keep.dat, the link's target, or into x.joined itself when there is
    // no link.
    if (c.userFile)
        WriteFile(c.link ? Dir / "keep.dat" : output, PatternBytes(70000, 5));
    if (c.link) {
        ASSERT_EQ(::symlink(c.link, output.c_str()), 0);
    }
    const TBytes prec = PatternBytes(5000, 77);
    WriteFile(Dir / "prec", prec);
    Join().FileName = x + ".001";
    ASSERT_EQ(Join().GetOutputFileName(), output);
    // At report 2 prec may be moved onto x.joined; at report 3 the run is cancelled.
    OnReport = [&](int count) {
        if (count == 2 && c.movedOn)
            std::filesystem::rename(Dir / "prec", output);
        if (count == 3)
            TolvaneEngine->Cancelled = true;
    };

    {
        testsupport::TFileSizeLimit limit(1 << 20);
        Join().Execute();
    }

    EXPECT_TRUE(TolvaneEngine->Cancelled);
    // The names come back sorted, so prec goes second when it is still there; keep.dat is absent
    // from every listing, so in the link case it is removed.
    std::vector<std::string> left = {"far", "x", "x.001", "x.002", "x.003"};
    if (c.outputNameStays)
        left.push_back("x.joined");
    if (!c.movedOn)
        left.insert(left.begin() + 1, "prec");
    EXPECT_EQ(ListDir(Dir.Path()), left);
    EXPECT_TRUE(ListDir(Dir / "far").empty());
    // The link itself is kept with its text unchanged.
    if (c.link) {
        EXPECT_EQ(std::filesystem::read_symlink(output).string(), c.link);
    }
    if (c.movedOn) {
        EXPECT_EQ(ReadFile(output), prec);
    }
    ExpectPiecesUnchanged(x, pieces);
}

// A dangling link to far/new: the file created through it is removed, far ends empty, the link
// stays. A link to keep.dat: the truncated keep.dat is removed and the link stays. A plain
// x.joined that the run truncated is removed. A file moved onto x.joined during the run is not the
// file written, so it stays with prec's bytes.
INSTANTIATE_TEST_SUITE_P(, TJoinCancelRemovesWhatItWrote,
                         ::testing::Values(TCancelCase{"DanglingLinkToAFileItCreates", "far/new", false, false, true},
                                           TCancelCase{"LinkToAFileItTruncates", "keep.dat", true, false, true},
                                           TCancelCase{"FileItTruncates", nullptr, true, false, false},
                                           TCancelCase{"AFileMovedOntoTheOutputNameDuringTheRun", nullptr, false, true,
                                                       true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A device as piece 2: the kernel copy refuses it (EINVAL), so its bytes go
// through memory; its size (0) says nothing of what it gives.
struct TDevicePieceCase {
    const char* name;
    const char* device;
    std::uint64_t limit;  // the drive is full after this many bytes
    bool full;            // the run meets the full drive, else it completes
    bool pieceAfter;      // a piece 3 follows the device
};

void PrintTo(const TDevicePieceCase& c, std::ostream* os)
{
    *os << c.name;
}

class TJoinDevicePiece : public TJoinTest, public ::testing::WithParamInterface<TDevicePieceCase> {};

TEST_P(TJoinDevicePiece, IsCopiedThroughMemoryAndAFullDriveIsReported)
{
    const TDevicePieceCase& c = GetParam();
    const std::string x = Dir / "x";
    const auto pieces = MakePieces(x, {100000});
    // Piece 2 is a symbolic link to the device.
    ASSERT_EQ(::symlink(c.device, (x + ".002").c_str()), 0);
    const TBytes third = PatternBytes(500, 3);
    if (c.pieceAfter)
        WriteFile(x + ".003", third);
    Join().FileName = x + ".001";

    std::string message = "(completed)";
    try {
        testsupport::TFileSizeLimit limit(c.limit);
        Join().Execute();
    } catch (const rtl::Exception& e) {
        message = e.Message();
    }

    TBytes expected = pieces[0];
    if (c.full) {
        EXPECT_EQ(message, "Destination drive full or not ready");
        // On a full drive the output is piece 1 followed by zeros from /dev/zero, up to the
        // 3000000-byte limit.
        expected.resize(static_cast<std::size_t>(c.limit), 0);
    } else {
        EXPECT_EQ(message, "(completed)");
    }
    // /dev/null gives nothing and piece 3 follows, so the set goes on past the device.
    if (c.pieceAfter && !c.full)
        expected.insert(expected.end(), third.begin(), third.end());
    EXPECT_EQ(ReadFile(x), expected);
    ExpectPiecesUnchanged(x, pieces);
}

INSTANTIATE_TEST_SUITE_P(, TJoinDevicePiece,
                         ::testing::Values(TDevicePieceCase{"EndlessOnAFullDrive", "/dev/zero", 3000000, true, false},
                                           TDevicePieceCase{"Empty", "/dev/null", 1 << 20, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TJoinTest, ALaterPieceNameLongerThan255BytesIsRefusedBeforeAnythingIsWritten)
{
    // Pieces 1 to 999 fit in 255 bytes; piece 1000 needs one more.
    const std::string base = NameOfLength(Dir.Path(), 251, "");
    // Each of the 1000 pieces is one byte, n modulo 256.
    for (int n = 1; n <= 1000; ++n)
        WriteFile(base + TTolvaneUtils::PieceNumberSuffix(n), TBytes{static_cast<std::uint8_t>(n)});
    ASSERT_EQ((base + ".999").size(), 255u);
    Join().FileName = base + ".001";

    try {
        testsupport::TFileSizeLimit limit(1 << 20);
        Join().Execute();
        ADD_FAILURE() << "no exception";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), rtl::NameTooLongText(base + ".1000"));
    }
    EXPECT_FALSE(testsupport::Exists(base));
    // Only the 1000 pieces remain: the run is refused before any output or report.
    EXPECT_EQ(ListDir(Dir.Path()).size(), 1000u);
    EXPECT_TRUE(Reports.empty());
}

// Measured without being opened, a piece this user may not read is still
// refused before the output is created.
TEST_F(TJoinTest, ALaterPieceThatCannotBeReadIsRefusedBeforeAnythingIsWritten)
{
    const std::string x = Dir / "x";
    MakePieces(x, {20000, 300});
    // Piece 2 gets mode 0 so that an unprivileged user can't read it.
    ASSERT_EQ(::chmod((x + ".002").c_str(), 0), 0);
    // The test folder is opened to every user so the unprivileged run can reach the pieces.
    ASSERT_EQ(::chmod(Dir.Path().c_str(), 0777), 0);
    Join().FileName = x + ".001";

    // The body runs as an unprivileged user; a non-empty reason means it could not, and the test
    // is then skipped.
    const std::string why = testsupport::RunUnprivileged(Dir.Path(), [&] {
        try {
            Join().Execute();
            ADD_FAILURE() << "no exception";
        } catch (const rtl::EInOutError& e) {
            EXPECT_EQ(e.Message(), "Access denied");
        }
        EXPECT_FALSE(testsupport::Exists(x));
        EXPECT_TRUE(Reports.empty());
    });
    if (!why.empty())
        GTEST_SKIP() << why;
    // Checked again once the unprivileged run is over.
    EXPECT_FALSE(testsupport::Exists(x));
}

}  // namespace
