/*
 * Checks EncodeBase64, DecodeBase64 and their Short string forms against the RFC 4648 vectors, the
 * system base64 tool and the decoder's own group rules. The Encode and Decode helpers give each
 * call exactly the room the size formulas promise, plus eight guard bytes, so every test also
 * checks that nothing is written past that room. Decoding works in whole groups of four
 * characters, and a part group at the end yields nothing. The Short forms stop at 255 characters,
 * so at most 63 groups, or 189 bytes, survive a round trip.
 */
#include "digest/DGbase64.h"
#include "tests/support/CaseNames.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using testsupport::TBytes;

namespace {

// Filler for the bytes beyond the room; a change to any of them shows a write past the end.
constexpr std::uint8_t kGuard = 0xC5;

// Encodes into room of exactly the documented size followed by guard bytes.
std::string Encode(const TBytes& in)
{
    // Four characters for each started group of three bytes: 5 bytes give (5 + 2) / 3 * 4 = 8.
    const std::size_t room = (in.size() + 2) / 3 * 4;
    std::vector<char> out(room + 8, static_cast<char>(kGuard));
    const std::int32_t n = EncodeBase64(in.data(), out.data(), static_cast<std::int32_t>(in.size()));
    // The count written must fill the room exactly, pads included.
    EXPECT_EQ(n, static_cast<std::int32_t>(room));
    for (std::size_t i = room; i < out.size(); ++i)
        EXPECT_EQ(static_cast<std::uint8_t>(out[i]), kGuard) << "written past the room at " << i;
    return std::string(out.data(), room);
}

// Decodes into room of exactly the documented size followed by guard bytes.
TBytes Decode(const std::string& text)
{
    // Three bytes for each whole group of four characters, and no room for a trailing part group:
    // 5 characters give 5 / 4 * 3 = 3.
    const std::size_t room = text.size() / 4 * 3;
    TBytes out(room + 8, kGuard);
    const std::int32_t n = DecodeBase64(text.data(), out.data(), static_cast<std::int32_t>(text.size()));
    EXPECT_GE(n, 0);
    // Pads make the count smaller than the room, so only an upper bound holds.
    EXPECT_LE(static_cast<std::size_t>(n), room);
    for (std::size_t i = room; i < out.size(); ++i)
        EXPECT_EQ(out[i], kGuard) << "written past the room at " << i;
    // Drops the guard bytes and any room that pads left unused.
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// Turns text into bytes one char at a time, keeping high bytes.
TBytes B(const std::string& s)
{
    return TBytes(s.begin(), s.end());
}

struct TEncodeCase {
    const char* plain;
    const char* encoded;
};

class TBase64Vectors : public ::testing::TestWithParam<TEncodeCase> {};

TEST_P(TBase64Vectors, EncodeAndDecode)
{
    EXPECT_EQ(Encode(B(GetParam().plain)), GetParam().encoded);
    EXPECT_EQ(Decode(GetParam().encoded), B(GetParam().plain));
    // The Short forms take and give strings, and for inputs this small they must agree with the
    // buffer forms.
    EXPECT_EQ(EncodeBase64Short(GetParam().plain), GetParam().encoded);
    EXPECT_EQ(DecodeBase64Short(GetParam().encoded), GetParam().plain);
}

// RFC 4648's test vectors: 0 to 3 bytes and on to two whole groups.
INSTANTIATE_TEST_SUITE_P(Rfc4648, TBase64Vectors,
                         ::testing::Values(TEncodeCase{"", ""}, TEncodeCase{"f", "Zg=="}, TEncodeCase{"fo", "Zm8="},
                                           TEncodeCase{"foo", "Zm9v"}, TEncodeCase{"foob", "Zm9vYg=="},
                                           TEncodeCase{"fooba", "Zm9vYmE="}, TEncodeCase{"foobar", "Zm9vYmFy"}),
                         testsupport::NamedBy([](const TEncodeCase& c) { return std::string(c.plain); }));

TEST(Base64, UsesTheWholeAlphabetInOrder)
{
    // 0x00 0x10 0x83 ... walks each 6-bit value once.
    TBytes all;
    // Each turn packs four consecutive 6-bit values into 24 bits and emits them as three bytes.
    // Sixteen turns give 48 bytes, so 64 characters, one per alphabet index. For v = 0 the bits
    // are 0x001083.
    for (int v = 0; v < 64; v += 4) {
        const unsigned bits = (v << 18) | ((v + 1) << 12) | ((v + 2) << 6) | (v + 3);
        all.push_back(static_cast<std::uint8_t>(bits >> 16));
        all.push_back(static_cast<std::uint8_t>(bits >> 8));
        all.push_back(static_cast<std::uint8_t>(bits));
    }
    EXPECT_EQ(Encode(all), "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
}

TEST(Base64, RoundTripsForEveryLengthUpTo300)
{
    for (std::size_t n = 0; n <= 300; ++n) {
        const TBytes data = testsupport::PatternBytes(n, static_cast<std::uint32_t>(n) + 1);
        // Lengths 0 to 300 cover every remainder modulo 3 many times, both with pads and without.
        EXPECT_EQ(Decode(Encode(data)), data) << n << " bytes";
    }
}

TEST(Base64, AgreesWithTheSystemBase64)
{
    testsupport::TTempDir dir;
    std::map<std::string, std::string> ours;
    // The lengths sit on both sides of multiples of three, and on both sides of 189/190, where the
    // encoding grows past 252 characters.
    for (std::size_t n : {1u, 2u, 3u, 4u, 5u, 47u, 48u, 100u, 189u, 190u, 256u, 1000u}) {
        const TBytes data = testsupport::PatternBytes(n, static_cast<std::uint32_t>(n) * 3);
        std::string name = "b";
        name += std::to_string(n);
        testsupport::WriteFile(dir / name, data);
        ours[name] = Encode(data);
    }
    std::string command = "cd '";
    command += dir.Path();
    // For each file the shell prints its name, a space and the unwrapped encoding (-w0), then a
    // newline, so the stream below reads pairs of name and text.
    command += "' && for f in b*; do printf '%s ' \"$f\"; base64 -w0 \"$f\"; echo; done";
    std::istringstream lines(testsupport::RunCommand(command));
    std::string name, text;
    std::size_t seen = 0;
    while (lines >> name >> text) {
        // at() throws for a name the loop did not write, which fails the test.
        EXPECT_EQ(ours.at(name), text) << name;
        ++seen;
    }
    // Every file must have produced a line, so a shell run that printed nothing still fails here.
    EXPECT_EQ(seen, ours.size());
}

TEST(Base64, NegativeSizesDoNothing)
{
    char out[8] = {'#', '#', '#', '#', '#', '#', '#', '#'};
    // A negative size returns 0 and writes nothing, which the untouched '#' bytes show.
    EXPECT_EQ(EncodeBase64("abc", out, -3), 0);
    EXPECT_EQ(DecodeBase64("Zm9v", out, -4), 0);
    for (char c : out)
        EXPECT_EQ(c, '#');
}

struct TDecodeCase {
    const char* name;
    std::string text;
    TBytes bytes;
};

class TBase64Decoding : public ::testing::TestWithParam<TDecodeCase> {};

TEST_P(TBase64Decoding, FollowsTheGroupRules)
{
    EXPECT_EQ(Decode(GetParam().text), GetParam().bytes) << GetParam().name;
}

// Groups are cut every four characters, wherever line breaks fall. In the last case the second
// group is "\nZm9": the break counts as 0, Z as 25, m as 38 and 9 as 61, which gives 0x01 0x99
// 0xBD, and the lone "v" after it is dropped.
INSTANTIATE_TEST_SUITE_P(
    Rules, TBase64Decoding,
    ::testing::Values(TDecodeCase{"three characters give nothing", "Zm9", {}},
                      TDecodeCase{"five characters decode the first four", "Zm9vY", B("foo")},
                      TDecodeCase{"text after the last group is ignored", "Zm9vYmF", B("foo")},
                      TDecodeCase{"pad in the middle ends its group only", "Zg==Zm9v", B("ffoo")},
                      TDecodeCase{"single pad in the middle", "Zm8=Zm8=", B("fofo")},
                      TDecodeCase{"third place pad gives one byte whatever follows", "Zm=v", B("f")},
                      // "=" in the first two places takes part in the arithmetic as 255.
                      TDecodeCase{"pad in the first place", "=AAA", {0xFC, 0x00, 0x00}},
                      TDecodeCase{"pad in the second place", "A=AA", {0x0F, 0xF0, 0x00}},
                      TDecodeCase{"pads in the first places", "====", {0xFF}},
                      // Characters outside the alphabet count as 0 and keep their place.
                      TDecodeCase{"outside the alphabet", "*A\nA", {0x00, 0x00, 0x00}},
                      TDecodeCase{"high bytes", "\xFF\x80Zm", {0x00, 0x06, 0x66}},
                      TDecodeCase{"line break is a character of the group", "Zm9v\nZm9v", B("foo\x01\x99\xbd")}),
    testsupport::NamedBy([](const TDecodeCase& c) { return std::string(c.name); }));

TEST(Base64Short, EncodingStopsAt255Characters)
{
    // 189 bytes are 63 whole groups and encode to 252 characters. 190 bytes need a 64th group,
    // which makes 256 characters, one more than fits.
    const std::string s189(189, 'q');
    const std::string s190(190, 'q');
    const std::string s255(255, 'q');
    EXPECT_EQ(EncodeBase64Short(""), "");
    EXPECT_EQ(EncodeBase64Short(s189), Encode(B(s189)));
    EXPECT_EQ(EncodeBase64Short(s189).size(), 252u);
    // The 256-character encoding is cut to 255, which drops the last character of the final group.
    EXPECT_EQ(EncodeBase64Short(s190), Encode(B(s190)).substr(0, 255));
    // Nothing is written past the 255th character, not even over the terminator.
    EXPECT_EQ(EncodeBase64Short(s190).c_str()[255], '\0');
    EXPECT_EQ(EncodeBase64Short(s255).c_str()[255], '\0');
    EXPECT_EQ(EncodeBase64Short(s255), Encode(B(s255)).substr(0, 255));
    // A longer string counts as its first 255 characters.
    EXPECT_EQ(EncodeBase64Short(std::string(400, 'q')), EncodeBase64Short(s255));
}

TEST(Base64Short, RoundTripsUpTo189Bytes)
{
    for (std::size_t n = 0; n <= 189; ++n) {
        const TBytes b = testsupport::PatternBytes(n, 77);
        const std::string s(b.begin(), b.end());
        EXPECT_EQ(DecodeBase64Short(EncodeBase64Short(s)), s) << n;
    }
    // 200 bytes encode past 255 characters. The cut leaves 63 whole groups and three stray
    // characters, so only the first 189 bytes come back.
    const TBytes b = testsupport::PatternBytes(200, 78);
    const std::string s(b.begin(), b.end());
    EXPECT_EQ(DecodeBase64Short(EncodeBase64Short(s)), s.substr(0, 189));
}

TEST(Base64Short, DecodingReadsAtMost63Groups)
{
    // 192 bytes encode to 256 characters. The first 255 of them are 63 whole groups plus three
    // characters that the decoder drops.
    const std::string text255 = Encode(B(std::string(192, 'z'))).substr(0, 255);
    ASSERT_EQ(text255.size(), 255u);
    EXPECT_EQ(DecodeBase64Short(text255), std::string(189, 'z'));
    // Characters after the 255th are not looked at.
    EXPECT_EQ(DecodeBase64Short(text255 + "Zm9vYmFy"), std::string(189, 'z'));
    // A lone part group decodes to nothing, and a pad group in the middle ends only that group.
    EXPECT_EQ(DecodeBase64Short("Zm9"), "");
    EXPECT_EQ(DecodeBase64Short("Zg==Zm9v"), "ffoo");
}

}  // namespace
