// What the four operations share: a second start while one runs is refused
// before it changes anything, and the run goes on to its usual end.

#include "engine/classChecksum.h"
#include "engine/classCompare.h"
#include "engine/classJoin.h"
#include "engine/classSplit.h"
#include "engine/classTolvaneMain.h"
#include "rtl/SysUtils.h"
#include "tests/engine/EngineFixture.h"
#include "tests/support/CaseNames.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

using testsupport::PatternBytes;
using testsupport::TBytes;
using testsupport::ReadFile;
using testsupport::TTempDir;
using testsupport::WriteFile;

namespace {

// An operation with an input of a few blocks in the test's folder.
struct TOperationCase {
    // Case name, printed by PrintTo and used as the test name.
    const char* Name;
    // Writes the input into the folder and points the operation at it.
    void (*Prepare)(const TTempDir& Dir);
    // Starts the operation on the engine's global instance; used for both the outer run and the
    // nested start.
    void (*Execute)();
    std::size_t Reports;  // of the whole run
    // Expects the result the run gives when nothing disturbs it.
    void (*ExpectResult)(const TTempDir& Dir);
};

// Lets googletest print a failing case by its name instead of its raw bytes.
void PrintTo(const TOperationCase& c, std::ostream* os)
{
    *os << c.Name;
}

// Runs md5sum and keeps the first 32 characters of its output, the hexadecimal digest before the
// file name, upper-cased to match ChecksumText. The name goes to the shell in single quotes.
std::string Md5sum(const std::string& Name)
{
    std::string out = testsupport::RunCommand("md5sum -- '" + Name + "'").substr(0, 32);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// One row per operation; each Prepare only writes the input and sets fields on TolvaneEngine's
// operation.
const TOperationCase kOperations[] = {
    {"Split",
     [](const TTempDir& Dir) {
         // 5000 bytes in 2 KB pieces: 2048 + 2048 + 904, and one report per 1024-byte block, five
         // in all.
         WriteFile(Dir / "in.bin", PatternBytes(5000));
         TolvaneEngine->Split->FileName = Dir / "in.bin";
         TolvaneEngine->Split->SplitSize = 2;
     },
     [] { TolvaneEngine->Split->Execute(); }, 5,
     [](const TTempDir& Dir) {
         const TBytes data = PatternBytes(5000);
         EXPECT_EQ(ReadFile(Dir / "in.bin.001"), TBytes(data.begin(), data.begin() + 2048));
         EXPECT_EQ(testsupport::SizeOf(Dir / "in.bin.002"), 2048);
         EXPECT_EQ(testsupport::SizeOf(Dir / "in.bin.003"), 904);
         // The input plus three pieces: no empty trailing piece, since 5000 is no multiple of
         // 2048.
         EXPECT_EQ(testsupport::ListDir(Dir.Path()).size(), 4u);
     }},
    {"Join",
     [](const TTempDir& Dir) {
         // A single piece "x.001"; the join writes "x" beside it.
         WriteFile(Dir / "x.001", PatternBytes(40000, 7));
         TolvaneEngine->Join->FileName = Dir / "x.001";
     },
     [] { TolvaneEngine->Join->Execute(); }, 3,
     [](const TTempDir& Dir) { EXPECT_EQ(ReadFile(Dir / "x"), PatternBytes(40000, 7)); }},
    {"Checksum",
     [](const TTempDir& Dir) {
         // 3000 bytes of a pattern seeded with 17.
         WriteFile(Dir / "input.bin", PatternBytes(3000, 17));
         TolvaneEngine->Checksum->FileName = Dir / "input.bin";
     },
     [] { TolvaneEngine->Checksum->Execute(); }, 3,
     [](const TTempDir& Dir) { EXPECT_EQ(TolvaneEngine->Checksum->ChecksumText, Md5sum(Dir / "input.bin")); }},
    {"Compare",
     [](const TTempDir& Dir) {
         // Two files of the same pattern; for these the compare's expected CompareResult is -1.
         WriteFile(Dir / "a", PatternBytes(40000));
         WriteFile(Dir / "b", PatternBytes(40000));
         TolvaneEngine->Compare->FileName1 = Dir / "a";
         TolvaneEngine->Compare->FileName2 = Dir / "b";
     },
     [] { TolvaneEngine->Compare->Execute(); }, 3,
     [](const TTempDir&) { EXPECT_EQ(TolvaneEngine->Compare->CompareResult, -1); }},
};

// Runs each case under the engine fixture, which collects Reports and calls OnReport.
class TOperationsTest : public testsupport::TEngineTest, public ::testing::WithParamInterface<TOperationCase> {};

TEST_P(TOperationsTest, ASecondStartDuringARunIsRefusedAndTheRunGoesOn)
{
    const TOperationCase& c = GetParam();
    c.Prepare(Dir);
    int starts = 0;
    std::string refusal;
    // Acts only at the second report, while the outer run is under way, and tries to start the
    // same operation again.
    OnReport = [&](int count) {
        if (count != 2)
            return;
        ++starts;
        try {
            // The nested start must throw rtl::Exception; if it did not, refusal stays empty and
            // the message check fails.
            c.Execute();
        } catch (const rtl::Exception& e) {
            refusal = e.what();
        }
    };

    // The outer run; the nested start happens inside it through OnReport.
    c.Execute();

    // Report 2 came exactly once, so the refused start made no report of its own.
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(refusal, "Another operation is running.");
    // The run reports as many times as it would undisturbed.
    EXPECT_EQ(Reports.size(), c.Reports);
    // The refusal does not cancel the outer run.
    EXPECT_FALSE(TolvaneEngine->Cancelled);
    // The engine is free again once the outer run ends.
    EXPECT_FALSE(TolvaneEngine->Running());
    // The output matches the undisturbed result.
    c.ExpectResult(Dir);
}

// NamedBy turns each case name into its test name.
INSTANTIATE_TEST_SUITE_P(Operations, TOperationsTest, ::testing::ValuesIn(kOperations),
                         testsupport::NamedBy([](const TOperationCase& c) { return std::string(c.Name); }));

}  // namespace
