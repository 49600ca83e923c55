#include "rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using rtl::TryStrToInt64;

namespace {

struct ParseCase {
    const char* text;
    bool ok;
    std::int64_t value;
};

class TryStrToInt64Test : public ::testing::TestWithParam<ParseCase> {};

TEST_P(TryStrToInt64Test, ReadsOrRefuses)
{
    const ParseCase& c = GetParam();
    std::int64_t v = -12345;
    EXPECT_EQ(TryStrToInt64(c.text, v), c.ok) << '"' << c.text << '"';
    if (c.ok) {
        EXPECT_EQ(v, c.value) << '"' << c.text << '"';
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, TryStrToInt64Test,
    ::testing::Values(
        ParseCase{"0", true, 0}, ParseCase{"2", true, 2}, ParseCase{"+7", true, 7},
        ParseCase{"-1", true, -1}, ParseCase{"  \t42", true, 42}, ParseCase{"$10", true, 16},
        ParseCase{"x10", true, 16}, ParseCase{"X1f", true, 31}, ParseCase{"0x10", true, 16},
        ParseCase{"0XfF", true, 255}, ParseCase{"%101", true, 5}, ParseCase{"&17", true, 15},
        ParseCase{"-$10", true, -16}, ParseCase{"007", true, 7},
        ParseCase{"9223372036854775807", true, std::numeric_limits<std::int64_t>::max()},
        ParseCase{"-9223372036854775808", true, std::numeric_limits<std::int64_t>::min()},
        ParseCase{"$7FFFFFFFFFFFFFFF", true, std::numeric_limits<std::int64_t>::max()},
        ParseCase{"9223372036854775808", false, 0}, ParseCase{"-9223372036854775809", false, 0},
        ParseCase{"$10000000000000000", false, 0}, ParseCase{"", false, 0}, ParseCase{"   ", false, 0},
        ParseCase{"-", false, 0}, ParseCase{"+", false, 0}, ParseCase{"$", false, 0},
        ParseCase{"0x", false, 0}, ParseCase{"%", false, 0}, ParseCase{"2 ", false, 0},
        ParseCase{"1.5", false, 0}, ParseCase{"2MB", false, 0}, ParseCase{"%102", false, 0},
        ParseCase{"&8", false, 0}, ParseCase{"12a", false, 0}, ParseCase{"+-1", false, 0},
        ParseCase{"$-1", false, 0}, ParseCase{"1 2", false, 0}));

TEST(StrToInt64Def, GivesTheDefaultForUnreadableText)
{
    EXPECT_EQ(rtl::StrToInt64Def("abc", 99), 99);
    EXPECT_EQ(rtl::StrToInt64Def("12", 99), 12);
}

TEST(IntToHex, PadsToTheGivenDigitsInUpperCase)
{
    EXPECT_EQ(rtl::IntToHex(0, 8), "00000000");
    EXPECT_EQ(rtl::IntToHex(16383, 8), "00003FFF");
    EXPECT_EQ(rtl::IntToHex(4294967296ULL, 8), "100000000");
    EXPECT_EQ(rtl::IntToHex(0xABCDEFULL, 2), "ABCDEF");
}

TEST(FileNameParts, SplitAtTheLastSlashOrBackslash)
{
    EXPECT_EQ(rtl::ExtractFileName("/data/film.avi"), "film.avi");
    EXPECT_EQ(rtl::ExtractFileName("film.avi"), "film.avi");
    EXPECT_EQ(rtl::ExtractFileName("dir\\film.avi"), "film.avi");
    EXPECT_EQ(rtl::ExtractFileName("/data/"), "");
    EXPECT_EQ(rtl::ExtractFilePath("/data/film.avi"), "/data/");
    EXPECT_EQ(rtl::ExtractFilePath("film.avi"), "");
}

TEST(NameLength, RefusesNamesLongerThan255Bytes)
{
    EXPECT_NO_THROW(rtl::CheckNameLength(std::string(255, 'a')));
    EXPECT_THROW(rtl::CheckNameLength(std::string(256, 'a')), rtl::Exception);
    EXPECT_EQ(rtl::ShortString(std::string(300, 'b')).size(), 255u);
}

TEST(NameLength, TheRefusalSpeaksOfBytes)
{
    // 143 characters, 263 bytes: the limit is in bytes, and the text says so.
    std::string name = "/data/film";
    for (int i = 0; i < 120; ++i)
        name += "\xC3\xA9";  // é
    name += "-part-two.avi";
    ASSERT_EQ(name.size(), 263u);
    try {
        rtl::CheckNameLength(name);
        ADD_FAILURE() << "a name of 263 bytes was taken";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), "File name is longer than 255 bytes: " + name);
    }
}

TEST(InOutError, MapsErrnoToItsShortText)
{
    EXPECT_EQ(rtl::EInOutError::FromErrno(ENOENT).Message(), "File not found");
    EXPECT_EQ(rtl::EInOutError::FromErrno(EACCES).Message(), "Access denied");
    EXPECT_EQ(rtl::EInOutError::FromErrno(ENOSPC).Message(), "Disk Full");
    EXPECT_EQ(rtl::EInOutError::FromErrno(EMFILE).Message(), "Too many open files");
    EXPECT_EQ(rtl::EInOutError::FromErrno(ENAMETOOLONG).Message(), "Invalid filename");
    EXPECT_EQ(rtl::EInOutError::FromErrno(EBADF).Message(), "File not open");
    EXPECT_EQ(rtl::EInOutError(rtl::ioReadPastEnd).Message(), "Read past end of file");
}

}  // namespace
