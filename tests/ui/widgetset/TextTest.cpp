// Texts and file names between the engine's bytes and Qt.

#include "tests/support/CaseNames.h"
#include "ui/widgetset/Text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TNameCase {
    const char* Name;
    std::string Bytes;
    bool Utf8;  // the bytes are text: Qt reads them as UTF-8
};

class TFileNameTextTest : public testing::TestWithParam<TNameCase> {};

// Any name comes back as the same bytes; one that is UTF-8 is its text.
TEST_P(TFileNameTextTest, ComesBackAsTheSameBytes)
{
    const TNameCase& c = GetParam();
    const QString text = FileNameToQt(c.Bytes);
    EXPECT_EQ(FileNameFromQt(text), c.Bytes);
    if (c.Utf8)
        EXPECT_EQ(text, QString::fromUtf8(c.Bytes.data(), static_cast<qsizetype>(c.Bytes.size())));
    else
        EXPECT_NE(text.toUtf8().toStdString(), c.Bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Names, TFileNameTextTest,
    testing::Values(TNameCase{"Plain", "/tmp/a b.bin", true}, TNameCase{"Accented", "/tmp/caf\xC3\xA9.bin", true},
                    TNameCase{"ThreeBytes", "/tmp/\xE2\x82\xAC.bin", true},
                    TNameCase{"FourBytes", "/tmp/\xF0\x9F\x98\x80.bin", true},
                    TNameCase{"ByteFF", "/tmp/caf\xFF.bin", false}, TNameCase{"Latin1", "/tmp/caf\xE9.bin", false},
                    TNameCase{"LoneContinuation", "/tmp/\x80x", false}, TNameCase{"CutShort", "/tmp/x\xC3", false},
                    TNameCase{"Overlong", "/tmp/\xC0\xAF", false},
                    TNameCase{"EncodedSurrogate", "/tmp/\xED\xB3\xBF", false},
                    TNameCase{"BeyondUnicode", "/tmp/\xF4\x90\x80\x80", false}),
    [](const auto& info) { return std::string(info.param.Name); });

// A surrogate that no name gave (typed, or pasted) is no byte.
TEST(TFileNameText, ALoneSurrogateOutsideTheByteRangeBecomesTheReplacementSign)
{
    const QString text = QStringLiteral("a") + QChar(char16_t(0xD800)) + QStringLiteral("b");
    EXPECT_EQ(FileNameFromQt(text), std::string("a\xEF\xBF\xBD"
                                                "b"));
}

}  // namespace
