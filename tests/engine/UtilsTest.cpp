#include "engine/classTolvaneMain.h"
#include "engine/classTolvaneUtils.h"
#include "rtl/SysUtils.h"
#include "tests/support/CaseNames.h"
#include "tests/support/TestFifo.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

using testsupport::TScriptedFaults;
using testsupport::TTempDir;

namespace {

struct NameCase {
    std::string input;
    std::string expected;
};

class RemoveExtensionTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(RemoveExtensionTest, CutsFromTheLastFullStop)
{
    EXPECT_EQ(TTolvaneUtils::RemoveExtension(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Names, RemoveExtensionTest,
                         ::testing::Values(NameCase{"/data/film.avi.003", "/data/film.avi"},
                                           NameCase{"/data/film", "/data/film"},
                                           NameCase{"/data/my.dir/film", "/data/my"},
                                           NameCase{".001", ""}, NameCase{"/data/.001", "/data/"},
                                           NameCase{"", ""}, NameCase{"a.", "a"}),
                         testsupport::NamedBy([](const NameCase& c) { return c.input; }));

class IncludeTrailingSlashTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(IncludeTrailingSlashTest, AddsOneSlashUnlessThere)
{
    EXPECT_EQ(TTolvaneUtils::IncludeTrailingSlash(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Folders, IncludeTrailingSlashTest,
                         ::testing::Values(NameCase{"", ""}, NameCase{"/tmp", "/tmp/"},
                                           NameCase{"/tmp/", "/tmp/"}, NameCase{"/", "/"}),
                         testsupport::NamedBy([](const NameCase& c) { return c.input; }));

struct SuffixCase {
    int number;
    const char* suffix;
};

class PieceNumberSuffixTest : public ::testing::TestWithParam<SuffixCase> {};

TEST_P(PieceNumberSuffixTest, PadsToAtLeastThreeDigits)
{
    EXPECT_EQ(TTolvaneUtils::PieceNumberSuffix(GetParam().number), GetParam().suffix);
}

INSTANTIATE_TEST_SUITE_P(Numbers, PieceNumberSuffixTest,
                         ::testing::Values(SuffixCase{1, ".001"}, SuffixCase{2, ".002"},
                                           SuffixCase{10, ".010"}, SuffixCase{12, ".012"},
                                           SuffixCase{999, ".999"}, SuffixCase{1000, ".1000"},
                                           SuffixCase{12345, ".12345"},
                                           SuffixCase{2147483647, ".2147483647"}),
                         testsupport::NamedBy([](const SuffixCase& c) {
                             return testsupport::Words("Number", c.number);
                         }));

TEST(PieceNames, AddAndReplaceKeepTheOtherExtensions)
{
    EXPECT_EQ(TTolvaneUtils::AddPieceNumber("/data/film.avi", 2), "/data/film.avi.002");
    EXPECT_EQ(TTolvaneUtils::ReplaceExtensionByNumber("/data/film.avi.003", 1), "/data/film.avi.001");
    EXPECT_EQ(TTolvaneUtils::ReplaceExtensionByNumber("/data/film.avi.1000", 1001), "/data/film.avi.1001");
}

struct SizeCase {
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
    return "NoUnit";
}

class ParseSplitSizeTest : public ::testing::TestWithParam<SizeCase> {
protected:
    void SetUp() override { classTolvaneMain_Initialize(); }
    void TearDown() override { classTolvaneMain_Finalize(); }
};

TEST_P(ParseSplitSizeTest, GivesKilobytesOrRefuses)
{
    const SizeCase& c = GetParam();
    if (c.kilobytes > 0) {
        EXPECT_EQ(TolvaneEngine->Utils->ParseSplitSize(c.text, c.units), c.kilobytes) << c.text;
        return;
    }
    try {
        TolvaneEngine->Utils->ParseSplitSize(c.text, c.units);
        ADD_FAILURE() << '"' << c.text << "\" was accepted";
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.what(), c.kilobytes == 0 ? "Invalid split file size" : "Split file size is too large")
            << '"' << c.text << '"';
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParseSplitSizeTest,
    ::testing::Values(
        SizeCase{"2", uMegabytes, 2048}, SizeCase{"2", uGigabytes, 2097152}, SizeCase{"1", uKilobytes, 1},
        SizeCase{"2147483647", uKilobytes, 2147483647}, SizeCase{"2097151", uMegabytes, 2147482624},
        SizeCase{"2047", uGigabytes, 2146435072}, SizeCase{" 2", uKilobytes, 2},
        SizeCase{"$10", uKilobytes, 16}, SizeCase{"x10", uKilobytes, 16}, SizeCase{"0x10", uKilobytes, 16},
        SizeCase{"%101", uKilobytes, 5}, SizeCase{"&17", uKilobytes, 15},
        SizeCase{"0", uKilobytes, 0}, SizeCase{"0", uGigabytes, 0}, SizeCase{"-1", uMegabytes, 0},
        SizeCase{"", uKilobytes, 0}, SizeCase{"2 ", uKilobytes, 0}, SizeCase{"1.5", uMegabytes, 0},
        SizeCase{"2147483648", uKilobytes, 0}, SizeCase{"2147483648", uGigabytes, 0},
        SizeCase{"2MB", uMegabytes, 0}, SizeCase{"99999999999999999999", uKilobytes, 0},
        SizeCase{"2097152", uMegabytes, -1}, SizeCase{"2048", uGigabytes, -1},
        SizeCase{"2147483647", uGigabytes, -1}),
    testsupport::NamedBy([](const SizeCase& c) {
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
    const std::string why =
        testsupport::RunUnprivileged(dir.Path(), [&] { EXPECT_EQ(TTolvaneUtils::GetFileSize(dir / "ro"), 3); });
    if (!why.empty())
        GTEST_SKIP() << why;
}

TEST(GetFileSize, MissingFileRaisesAndLeavesNothingOpen)
{
    TTempDir dir;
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
    faults.Add(TScriptedFaults::kClose, "/f", EIO);
    const auto before = testsupport::OpenDescriptors();
    EXPECT_THROW(TTolvaneUtils::GetFileSize(dir / "f"), rtl::EInOutError);
    EXPECT_EQ(testsupport::OpenDescriptors(), before);
}

TEST(GetFileSize, FolderCannotBeMeasured)
{
    TTempDir dir;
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
        EXPECT_EQ(e.Message(), "Not a regular file: " + fifo.Name());
    }
    EXPECT_EQ(testsupport::OpenDescriptors(), before);
}

}  // namespace
