// Texts and file names between the engine's bytes and Qt.

#include "tests/support/CaseNames.h"
#include "ui/widgetset/Text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct TNameCase {
    const char* Name;
    std::string Bytes;
    const char16_t* Text;  // what Qt shows of the name
};

void PrintTo(const TNameCase& c, std::ostream* os)
{
    *os << c.Name;
}

class TFileNameTextTest : public testing::TestWithParam<TNameCase> {};

// A name is its UTF-8 text in Qt and comes back as the same bytes.
TEST_P(TFileNameTextTest, ComesBackAsTheSameBytes)
{
    const TNameCase& c = GetParam();
    const QString text = FileNameToQt(c.Bytes);
    EXPECT_EQ(text, QString::fromUtf16(c.Text));
    EXPECT_EQ(FileNameFromQt(text), c.Bytes);
}

INSTANTIATE_TEST_SUITE_P(Names, TFileNameTextTest,
                         testing::Values(TNameCase{"Plain", "/tmp/a b.bin", u"/tmp/a b.bin"},
                                         TNameCase{"Accented", "/tmp/caf\xC3\xA9.bin", u"/tmp/caf\u00E9.bin"},
                                         TNameCase{"ThreeBytes", "/tmp/\xE2\x82\xAC.bin", u"/tmp/\u20AC.bin"},
                                         TNameCase{"FourBytes", "/tmp/\xF0\x9F\x98\x80.bin", u"/tmp/\U0001F600.bin"}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
