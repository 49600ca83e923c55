/*
 * Compares XorBytes with XorWords for short counts at every pair of start offsets. It also checks
 * that XOR with the same source twice restores the data, and that FillBytes, ZeroBytes and
 * FillChars write exactly their count when it is positive. Each test works on a buffer wider than
 * the range, so a write outside the range shows as a changed byte around it.
 */
#include "digest/DGbase.h"
#include "tests/support/CaseNames.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using testsupport::TBytes;

namespace {

// Destination and source start at every offset from 0 to 3, so the words of
// XorWords are unaligned in most cases; bytes around the range must not move.
TEST(XorRoutines, AgreeForCountsZeroToNineAtAnyAlignment)
{
    for (std::uint32_t count = 0; count <= 9; ++count) {
        for (std::size_t dOff = 0; dOff < 4; ++dOff) {
            for (std::size_t sOff = 0; sOff < 4; ++sOff) {
                // Both copies start from the same pattern, so the two routines can be compared
                // byte for byte.
                const TBytes start = testsupport::PatternBytes(20, 1);
                const TBytes src = testsupport::PatternBytes(20, 2);
                TBytes byBytes = start;
                TBytes byWords = start;
                XorBytes(byBytes.data() + dOff, src.data() + sOff, count);
                XorWords(byWords.data() + dOff, src.data() + sOff, count);
                EXPECT_EQ(byWords, byBytes) << count << " bytes at " << dOff << "/" << sOff;
                for (std::size_t i = 0; i < start.size(); ++i) {
                    const bool inside = i >= dOff && i < dOff + count;
                    // The expected result: inside the range, byte i is XORed with the source byte
                    // at the same distance from its start, sOff + i - dOff. Outside the range each
                    // byte keeps its start value.
                    const std::uint8_t want = inside ? start[i] ^ src[sOff + i - dOff] : start[i];
                    EXPECT_EQ(byBytes[i], want) << count << " bytes, index " << i;
                }
            }
        }
    }
}

TEST(XorRoutines, TwiceWithTheSameSourceRestores)
{
    const TBytes start = testsupport::PatternBytes(41, 3);
    const TBytes src = testsupport::PatternBytes(41, 4);
    TBytes a = start;
    XorBytes(a.data() + 1, src.data(), 37);
    // The first pass must change something, or the restore check below would prove nothing.
    EXPECT_NE(a, start);
    XorBytes(a.data() + 1, src.data(), 37);
    EXPECT_EQ(a, start);
    TBytes b = start;
    // Offsets 3 and 1 put destination and source at different alignments.
    XorWords(b.data() + 3, src.data() + 1, 37);
    EXPECT_NE(b, start);
    XorWords(b.data() + 3, src.data() + 1, 37);
    EXPECT_EQ(b, start);
}

struct TFillCase {
    std::int32_t count;
    std::size_t written;
};

class TFillRoutines : public ::testing::TestWithParam<TFillCase> {};

TEST_P(TFillRoutines, WriteExactlyAPositiveCount)
{
    const TFillCase c = GetParam();
    auto check = [&](const TBytes& b, std::uint8_t value, const char* name) {
        for (std::size_t i = 0; i < b.size(); ++i) {
            // Bytes from index 1 up to 1 + written get the value, while index 0 and everything
            // after stay 0xEE. A write before or after the range therefore fails.
            const std::uint8_t want = i >= 1 && i < 1 + c.written ? value : 0xEE;
            EXPECT_EQ(b[i], want) << name << " count " << c.count << " index " << i;
        }
    };
    TBytes b(12, 0xEE);
    FillBytes(b.data() + 1, c.count, 0x42);
    check(b, 0x42, "FillBytes");
    // Refilled between routines, so each one is checked from the same guard fill.
    b.assign(12, 0xEE);
    ZeroBytes(b.data() + 1, c.count);
    check(b, 0x00, "ZeroBytes");
    b.assign(12, 0xEE);
    FillChars(b.data() + 1, c.count, 'x');
    check(b, 'x', "FillChars");
}

// Negative counts and zero must write nothing.
INSTANTIATE_TEST_SUITE_P(Counts, TFillRoutines,
                         ::testing::Values(TFillCase{-5, 0}, TFillCase{-1, 0}, TFillCase{0, 0}, TFillCase{1, 1},
                                           TFillCase{10, 10}),
                         testsupport::NamedBy([](const TFillCase& c) { return testsupport::Words("Count", c.count); }));

}  // namespace
