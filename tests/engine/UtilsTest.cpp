/*
 * Checks the path and size helpers of TTolvaneUtils through parameterised tables: cutting and
 * adding piece-number extensions, adding a trailing slash, padding piece numbers and parsing a
 * split size into kilobytes. ParseSplitSize is reached through the TolvaneEngine object, so its
 * fixture brings the engine up in SetUp and takes it down in TearDown; the other helpers are
 * called as static members. The GetFileSize tests build real files in a temporary folder, among
 * them a sparse file past 4 GiB, a read-only file, a folder and a FIFO. Each failing call compares
 * the count of open descriptors before and after, to show that none is left behind.
 */
#include "engine/classTolvaneMain.h"
#include "engine/classTolvaneUtils.h"
#include "rtl/SysUtils.h"
#include "tests/support/CaseNames.h"
#include "tests/support/TestFifo.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <fcntl.h>
#include <unistd.h>

using testsupport::TScriptedFaults;
using testsupport::TTempDir;

namespace {

// One row of a string-to-string table, shared by the RemoveExtension and IncludeTrailingSlash
// suites.
struct TNameCase {
    std::string input;
    std::string expected;
};

class TRemoveExtensionTest : public ::testing::TestWithParam<TNameCase> {};

// Only a full stop after the last forward slash starts an extension, and a backslash counts as an
// ordinary character, so "/data/my.dir\\film" loses everything from ".dir" on. A name that is only
// an extension, such as ".001", becomes empty, and a lone trailing full stop is also cut, so "a."
// gives "a".
TEST_P(TRemoveExtensionTest, CutsFromTheLastFullStop)
{
    EXPECT_EQ(TTolvaneUtils::RemoveExtension(GetParam().input), GetParam().expected);
}

// Each case is named after its input text through NamedBy, so a failing row shows which path it
// was.
INSTANTIATE_TEST_SUITE_P(
    Names, TRemoveExtensionTest,
    ::testing::Values(TNameCase{"/data/film.avi.003", "/data/film.avi"}, TNameCase{"/data/film", "/data/film"},
                      TNameCase{"/data/my.dir/film", "/data/my.dir/film"},
                      TNameCase{"/data/my.dir/film.002", "/data/my.dir/film"}, TNameCase{"my.dir/film", "my.dir/film"},
                      TNameCase{"/data/my.dir/", "/data/my.dir/"}, TNameCase{"/data/my.dir/.001", "/data/my.dir/"},
                      TNameCase{"/data/my.dir\\film", "/data/my"}, TNameCase{".001", ""},
                      TNameCase{"/data/.001", "/data/"}, TNameCase{"", ""}, TNameCase{"a.", "a"}),
    testsupport::NamedBy([](const TNameCase& c) { return c.input; }));

class TIncludeTrailingSlashTest : public ::testing::TestWithParam<TNameCase> {};

// The empty string stays empty rather than becoming "/", and a path that already ends in a slash,
// the root included, is returned unchanged.
TEST_P(TIncludeTrailingSlashTest, AddsOneSlashUnlessThere)
{
    EXPECT_EQ(TTolvaneUtils::IncludeTrailingSlash(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Folders, TIncludeTrailingSlashTest,
                         ::testing::Values(TNameCase{"", ""}, TNameCase{"/tmp", "/tmp/"}, TNameCase{"/tmp/", "/tmp/"},
                                           TNameCase{"/", "/"}),
                         testsupport::NamedBy([](const TNameCase& c) { return c.input; }));

struct TSuffixCase {
    int number;
    const char* suffix;
};

class TPieceNumberSuffixTest : public ::testing::TestWithParam<TSuffixCase> {};

// Numbers below 1000 are zero-padded to three digits after the full stop; larger numbers keep all
// their digits, with no cut even at the top of the int range.
TEST_P(TPieceNumberSuffixTest, PadsToAtLeastThreeDigits)
{
    EXPECT_EQ(TTolvaneUtils::PieceNumberSuffix(GetParam().number), GetParam().suffix);
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, TPieceNumberSuffixTest,
    ::testing::Values(TSuffixCase{1, ".001"}, TSuffixCase{2, ".002"}, TSuffixCase{10, ".010"}, TSuffixCase{12, ".012"},
                      TSuffixCase{999, ".999"}, TSuffixCase{1000, ".1000"}, TSuffixCase{12345, ".12345"},
                      TSuffixCase{2147483647, ".2147483647"}),
    testsupport::NamedBy([](const TSuffixCase& c) { return testsupport::Words("Number", c.number); }));

// AddPieceNumber appends the suffix to the whole name, while ReplaceExtensionByNumber swaps only
// the last extension, so ".avi" survives in both; a four-digit ".1000" is replaced just like a
// three-digit one.
TEST(PieceNames, AddAndReplaceKeepTheOtherExtensions)
{
    EXPECT_EQ(TTolvaneUtils::AddPieceNumber("/data/film.avi", 2), "/data/film.avi.002");
    EXPECT_EQ(TTolvaneUtils::ReplaceExtensionByNumber("/data/film.avi.003", 1), "/data/film.avi.001");
    EXPECT_EQ(TTolvaneUtils::ReplaceExtensionByNumber("/data/film.avi.1000", 1001), "/data/film.avi.1001");
}

struct TSizeCase {
    const char* text;
    TSplitUnits units;
    long long kilobytes;  // 0: "Invalid split file size"; -1: "Split file size is too large"
};

const char* UnitName(TSplitUnits units)
{
    switch (units) {
    case uKilobytes: return "Kilobytes";
    case uMegabytes: return "Megabytes";
    case uGigabytes: return "Gigabytes";
    }
    // Reached only for a value outside the three named units, so the case-name builder always has
    // a name to return.
    return "NoUnit";
}

class TParseSplitSizeTest : public ::testing::TestWithParam<TSizeCase> {
protected:
    // ParseSplitSize belongs to the engine's Utils object, so the engine must be initialised
    // before each case and finalised after it.
    void SetUp() override { classTolvaneMain_Initialize(); }
    void TearDown() override { classTolvaneMain_Finalize(); }
};

TEST_P(TParseSplitSizeTest, GivesKilobytesOrRefuses)
{
    const TSizeCase& c = GetParam();
    // Accepted cases compare the returned kilobytes and stop; every other case must throw.
    if (c.kilobytes > 0) {
        EXPECT_EQ(TolvaneEngine->Utils->ParseSplitSize(c.text, c.units), c.kilobytes) << c.text;
        return;
    }
    try {
        TolvaneEngine->Utils->ParseSplitSize(c.text, c.units);
        // Reached only if the parse returned instead of throwing.
        ADD_FAILURE() << '"' << c.text << "\" was accepted";
    } catch (const rtl::Exception& e) {
        // The message tells a malformed or non-positive entry apart from one whose kilobyte total
        // is out of range.
        EXPECT_STREQ(e.what(), c.kilobytes == 0 ? "Invalid split file size" : "Split file size is too large")
            << '"' << c.text << '"';
    }
}

// Each unit step multiplies by 1024: 2 MB is 2048 KB and 2 GB is 2097152 KB. The result must fit
// in a 32-bit int, so 2097151 MB (2147482624 KB) passes, while 2097152 MB would be 2147483648 KB
// and is too large, as is 2048 GB. A leading space is allowed but a trailing one is not. The
// prefixes $, x and 0x read hexadecimal, % reads binary and & reads octal, so "&17" is 15. Text
// that is already past the int range, such as "2147483648", is invalid rather than too large, even
// in gigabytes.
INSTANTIATE_TEST_SUITE_P(
    Table, TParseSplitSizeTest,
    ::testing::Values(TSizeCase{"2", uMegabytes, 2048}, TSizeCase{"2", uGigabytes, 2097152},
                      TSizeCase{"1", uKilobytes, 1}, TSizeCase{"2147483647", uKilobytes, 2147483647},
                      TSizeCase{"2097151", uMegabytes, 2147482624}, TSizeCase{"2047", uGigabytes, 2146435072},
                      TSizeCase{" 2", uKilobytes, 2}, TSizeCase{"$10", uKilobytes, 16},
                      TSizeCase{"x10", uKilobytes, 16}, TSizeCase{"0x10", uKilobytes, 16},
                      TSizeCase{"%101", uKilobytes, 5}, TSizeCase{"&17", uKilobytes, 15}, TSizeCase{"0", uKilobytes, 0},
                      TSizeCase{"0", uGigabytes, 0}, TSizeCase{"-1", uMegabytes, 0}, TSizeCase{"", uKilobytes, 0},
                      TSizeCase{"2 ", uKilobytes, 0}, TSizeCase{"1.5", uMegabytes, 0},
                      TSizeCase{"2147483648", uKilobytes, 0}, TSizeCase{"2147483648", uGigabytes, 0},
                      TSizeCase{"2MB", uMegabytes, 0}, TSizeCase{"99999999999999999999", uKilobytes, 0},
                      TSizeCase{"2097152", uMegabytes, -1}, TSizeCase{"2048", uGigabytes, -1},
                      TSizeCase{"2147483647", uGigabytes, -1}),
    testsupport::NamedBy([](const TSizeCase& c) {
        // The name joins the text, passed through CaseName, with the unit name, because the same
        // text appears with several units.
        return testsupport::Words(testsupport::CaseName(c.text), UnitName(c.units));
    }));

TEST(GetFileSize, MeasuresFilesOfAnySize)
{
    TTempDir dir;
    testsupport::WriteFile(dir / "empty", testsupport::TBytes{});
    testsupport::WriteFile(dir / "five", std::string("12345"));
    EXPECT_EQ(TTolvaneUtils::GetFileSize(dir / "empty"), 0);
    EXPECT_EQ(TTolvaneUtils::GetFileSize(dir / "five"), 5);

    const std::string big = dir / "big";
    const int fd = ::open(big.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // ftruncate makes a file of 5 GiB + 3 bytes without writing any data, so the test checks that
    // the size is read as 64 bits and not cut to 32.
    ASSERT_EQ(::ftruncate(fd, 5LL * 1024 * 1024 * 1024 + 3), 0);  // sparse
    ::close(fd);
    EXPECT_EQ(TTolvaneUtils::GetFileSize(big), 5LL * 1024 * 1024 * 1024 + 3);
}

TEST(GetFileSize, ReadOnlyFileIsMeasuredLikeAnyOther)
{
    TTempDir dir;
    testsupport::WriteFile(dir / "ro", std::string("abc"));
    ::chmod((dir / "ro").c_str(), 0444);
    ::chmod(dir.Path().c_str(), 0755);
    // RunUnprivileged runs the check without privileges, where the 0444 mode takes effect; it
    // returns a non-empty reason when it could not do so, and the test is then skipped.
    const std::string why =
        testsupport::RunUnprivileged(dir.Path(), [&] { EXPECT_EQ(TTolvaneUtils::GetFileSize(dir / "ro"), 3); });
    if (!why.empty())
        GTEST_SKIP() << why;
}

TEST(GetFileSize, MissingFileRaisesAndLeavesNothingOpen)
{
    TTempDir dir;
    // Counting descriptors before and after shows that the failing call closes whatever it opened.
    const auto before = testsupport::OpenDescriptors();
    try {
        TTolvaneUtils::GetFileSize(dir / "missing");
        FAIL() << "no exception";
    } catch (const rtl::EInOutError& e) {
        EXPECT_STREQ(e.what(), "File not found");
    }
    EXPECT_EQ(testsupport::OpenDescriptors(), before);
}

TEST(GetFileSize, FailedCloseRaisesAndLeavesNothingOpen)
{
    TTempDir dir;
    testsupport::WriteFile(dir / "f", std::string("abc"));
    TScriptedFaults faults;
    // The scripted fault makes close fail with EIO for the file named by "/f", so the file opens
    // but closing it reports an error.
    faults.Add(TScriptedFaults::kClose, "/f", EIO);
    const auto before = testsupport::OpenDescriptors();
    EXPECT_THROW(TTolvaneUtils::GetFileSize(dir / "f"), rtl::EInOutError);
    EXPECT_EQ(testsupport::OpenDescriptors(), before);
}

TEST(GetFileSize, FolderCannotBeMeasured)
{
    TTempDir dir;
    // Opening a folder as a file must raise EInOutError rather than return a size.
    EXPECT_THROW(TTolvaneUtils::GetFileSize(dir.Path()), rtl::EInOutError);
}

// A FIFO would block the opening until a writer came; it is refused at once.
TEST(GetFileSize, AFifoIsRefusedWithItsNameWithoutWaiting)
{
    TTempDir dir;
    const testsupport::TFifoWatch fifo(dir / "fifo");
    const auto before = testsupport::OpenDescriptors();
    try {
        TTolvaneUtils::GetFileSize(fifo.Name());
        ADD_FAILURE() << "no exception";
    } catch (const rtl::EInOutError& e) {
        // The expected message carries the FIFO's full name.
        EXPECT_EQ(e.Message(), "Not a regular file: " + fifo.Name());
    }
    EXPECT_EQ(testsupport::OpenDescriptors(), before);
}

// A full stop in a folder's name is no extension: the pieces of a file in
// such a folder are named inside it.
TEST(PieceNames, ReplaceKeepsTheFolderWhoseNameHoldsAFullStop)
{
    // A name with no extension inside a dotted folder gets the suffix appended, and deeper dotted
    // folders behave the same way.
    EXPECT_EQ(TTolvaneUtils::ReplaceExtensionByNumber("/data/my.dir/film", 1), "/data/my.dir/film.001");
    EXPECT_EQ(TTolvaneUtils::ReplaceExtensionByNumber("/data/my.dir/film.002", 3), "/data/my.dir/film.003");
    EXPECT_EQ(TTolvaneUtils::ReplaceExtensionByNumber("/data/a.b/c.d/film", 12), "/data/a.b/c.d/film.012");
}

}  // namespace
