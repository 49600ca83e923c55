/*
 * Checks MD5 against fixed digests, against the system md5sum over many lengths, and against its
 * own one-shot result when the same bytes are fed in pieces. TOpenMd5 exposes the protected state
 * so tests can assert the buffering invariants after each Update: BufferFill stays below 64 and
 * every buffer byte past it is zero. That state is the chain words, the 64-byte block buffer, its
 * fill count and the bit length split into two 32-bit words. Other tests pin the call order:
 * Update and Final raise EDG_hash unless Init came first, and Final and Wipe leave every field
 * zero. The last tests trace the bit count carrying into its high word.
 */
#include "digest/DGmd5.h"
#include "tests/support/CaseNames.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include <sys/mman.h>

using testsupport::TBytes;

namespace {

// MD5 with its state opened up for inspection.
class TOpenMd5 : public TDG_md5 {
public:
    using TDG_md5::BlockBuffer;
    using TDG_md5::BufferFill;
    using TDG_md5::ChainState;
    using TDG_md5::LengthHigh;
    using TDG_md5::LengthLow;

    // The state expected of an object that is unused, finished or wiped. Initialized being false
    // is part of it.
    bool AllFieldsZero() const
    {
        bool zero = LengthHigh == 0 && LengthLow == 0 && BufferFill == 0 && !Initialized;
        for (std::uint32_t w : ChainState)
            zero = zero && w == 0;
        for (std::uint8_t b : BlockBuffer)
            zero = zero && b == 0;
        return zero;
    }
    // Every byte of the block buffer from BufferFill on is zero.
    bool TailZero() const
    {
        // A buffer byte left over from an earlier block past BufferFill would break this check.
        for (std::uint32_t i = BufferFill; i < 64; ++i)
            if (BlockBuffer[i] != 0)
                return false;
        return true;
    }
};

// Lower-case hex of the 16 digest bytes, high nibble first, so 0x90 becomes "90".
std::string Hex(const std::uint8_t* digest)
{
    static const char hex[] = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < 16; ++i) {
        s += hex[digest[i] >> 4];
        s += hex[digest[i] & 15];
    }
    return s;
}

std::string FinalHex(TDG_md5& h)
{
    std::uint8_t d[16];
    h.Final(d);
    return Hex(d);
}

// One-shot reference digest, against which piecewise and boundary results are compared.
std::string Md5Of(const void* data, std::size_t size)
{
    TDG_md5 h;
    h.Init();
    h.Update(data, static_cast<std::uint32_t>(size));
    return FinalHex(h);
}

std::string Md5Of(const TBytes& b)
{
    return Md5Of(b.data(), b.size());
}

// Digests from the system's md5sum: file name to digest.
std::map<std::string, std::string> SystemMd5(const testsupport::TTempDir& dir)
{
    std::map<std::string, std::string> out;
    // md5sum prints the digest, then the name, on each line. Reading with >> splits on whitespace,
    // which works because every name used here (m, m0, m1, ...) has no spaces.
    std::istringstream lines(testsupport::RunCommand("cd '" + dir.Path() + "' && md5sum -- *"));
    std::string digest, name;
    while (lines >> digest >> name)
        out[name] = digest;
    return out;
}

struct TVectorCase {
    const char* message;
    const char* digest;
};

class TMd5TestSuite : public ::testing::TestWithParam<TVectorCase> {};

TEST_P(TMd5TestSuite, GivesTheStandardDigest)
{
    TDG_md5 h;
    h.Init();
    // UpdateStr then Final must reproduce each published digest exactly.
    h.UpdateStr(GetParam().message);
    EXPECT_EQ(FinalHex(h), GetParam().digest) << '"' << GetParam().message << '"';
}

INSTANTIATE_TEST_SUITE_P(Rfc1321, TMd5TestSuite,
                         ::testing::Values(TVectorCase{"", "d41d8cd98f00b204e9800998ecf8427e"},
                                           TVectorCase{"a", "0cc175b9c0f1b6a831c399e269772661"},
                                           TVectorCase{"abc", "900150983cd24fb0d6963f7d28e17f72"},
                                           TVectorCase{"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
                                           TVectorCase{"abcdefghijklmnopqrstuvwxyz",
                                                       "c3fcd3d76192e4007dfb496cca67e13b"},
                                           TVectorCase{"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
                                                       "d174ab98d277d9f5a5611c2c9f419d9f"},
                                           TVectorCase{"1234567890123456789012345678901234567890"
                                                       "1234567890123456789012345678901234567890",
                                                       "57edf4a22be3c955ac49da2e2107b67a"}),
                         testsupport::NamedBy([](const TVectorCase& c) { return std::string(c.message); }));

TEST(Md5, InitThenFinalGivesTheEmptyMessageDigest)
{
    TDG_md5 h;
    // Init followed directly by Final must still pad and hash a zero-length message.
    h.Init();
    EXPECT_EQ(FinalHex(h), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(Md5, SelfTestPasses)
{
    EXPECT_TRUE(TDG_md5::SelfTest());
}

TEST(Md5, AgreesWithTheSystemMd5sumForManyLengths)
{
    // Every length around the padding boundaries of the first blocks, then
    // some longer ones, with different bytes in each message.
    std::vector<std::size_t> lengths;
    // Every length up to 200 passes the 55/56, 64, 119/120 and 128-byte points where padding needs
    // one or two final blocks.
    for (std::size_t n = 0; n <= 200; ++n)
        lengths.push_back(n);
    for (std::size_t n : {255u, 256u, 1000u, 1023u, 1024u, 1025u, 4159u, 65536u, 100003u})
        lengths.push_back(n);

    testsupport::TTempDir dir;
    std::map<std::string, std::string> ours;
    for (std::size_t n : lengths) {
        // The seed depends on n, so messages of neighbouring lengths differ in their bytes as well
        // as their length.
        const TBytes data = testsupport::PatternBytes(n, static_cast<std::uint32_t>(n) + 7);
        const std::string name = "m" + std::to_string(n);
        testsupport::WriteFile(dir / name, data);
        ours[name] = Md5Of(data);
    }
    const auto reference = SystemMd5(dir);
    // md5sum must list exactly one digest per file written, otherwise the per-name lookups below
    // could pass on a partial set.
    ASSERT_EQ(reference.size(), lengths.size());
    for (const auto& [name, digest] : ours)
        EXPECT_EQ(digest, reference.at(name)) << name;
}

struct TBoundaryCase {
    std::size_t length;
    std::uint32_t fillAfterUpdate;
};

class TMd5Boundary : public ::testing::TestWithParam<TBoundaryCase> {};

TEST_P(TMd5Boundary, BuffersUpToAWholeBlockAndPadsCorrectly)
{
    const TBoundaryCase c = GetParam();
    const TBytes data = testsupport::PatternBytes(c.length, 99);
    TOpenMd5 h;
    h.Init();
    h.Update(data.data(), static_cast<std::uint32_t>(data.size()));
    // After one Update, BufferFill is the length modulo 64; for example, 119 leaves 55 bytes
    // buffered after one block is compressed.
    EXPECT_EQ(h.BufferFill, c.fillAfterUpdate);
    EXPECT_TRUE(h.TailZero());

    testsupport::TTempDir dir;
    testsupport::WriteFile(dir / "m", data);
    // The buffered bytes must then pad into the same digest that md5sum computes from the file.
    EXPECT_EQ(FinalHex(h), SystemMd5(dir).at("m"));
}

// 55 bytes fit one final block with the length, 56 need a second one, 64 are
// compressed inside Update.
INSTANTIATE_TEST_SUITE_P(
    Lengths, TMd5Boundary,
    ::testing::Values(TBoundaryCase{55, 55}, TBoundaryCase{56, 56}, TBoundaryCase{63, 63}, TBoundaryCase{64, 0},
                      TBoundaryCase{65, 1}, TBoundaryCase{119, 55}, TBoundaryCase{120, 56}, TBoundaryCase{128, 0}),
    testsupport::NamedBy([](const TBoundaryCase& c) { return testsupport::Words("Length", c.length); }));

class TMd5Pieces : public ::testing::TestWithParam<std::vector<std::uint32_t>> {};

TEST_P(TMd5Pieces, GiveTheSameDigestAsOneUpdate)
{
    const TBytes data = testsupport::PatternBytes(1000, 5);
    const std::vector<std::uint32_t>& pattern = GetParam();
    TOpenMd5 h;
    h.Init();
    std::size_t pos = 0;
    for (std::size_t i = 0; pos < data.size(); ++i) {
        // The pattern repeats cyclically, and its zeros make empty Updates in mid-stream.
        const std::uint32_t want = pattern[i % pattern.size()];
        // The last piece is clipped to what remains of the 1000 bytes.
        const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(want, data.size() - pos));
        h.Update(data.data() + pos, n);
        pos += n;
        // These checks run after every piece, so a bad buffer state shows up at the Update that
        // caused it.
        ASSERT_LT(h.BufferFill, 64u);
        ASSERT_TRUE(h.TailZero()) << "after " << pos << " bytes";
    }
    EXPECT_EQ(FinalHex(h), Md5Of(data));
}

INSTANTIATE_TEST_SUITE_P(Sizes, TMd5Pieces,
                         ::testing::Values(std::vector<std::uint32_t>{1}, std::vector<std::uint32_t>{63},
                                           std::vector<std::uint32_t>{64}, std::vector<std::uint32_t>{65},
                                           std::vector<std::uint32_t>{1, 0, 63, 0, 0, 64, 65},
                                           std::vector<std::uint32_t>{0, 7, 0, 130}),
                         testsupport::NamedBy([](const std::vector<std::uint32_t>& sizes) {
                             std::ostringstream name;
                             name << "Pieces";
                             for (const std::uint32_t size : sizes)
                                 name << '_' << size;
                             return name.str();
                         }));

TEST(Md5, UnusedObjectRefusesUpdateAndFinal)
{
    TOpenMd5 h;
    const std::uint8_t byte = 1;
    // Even a zero-length Update is refused on an object never initialised.
    EXPECT_THROW(h.Update(&byte, 1), EDG_hash);
    EXPECT_THROW(h.Update(&byte, 0), EDG_hash);
    std::uint8_t digest[16];
    std::memset(digest, 0xAA, sizeof digest);
    // Final raises before writing, so every digest byte keeps its 0xAA, and the state stays all
    // zero.
    EXPECT_THROW(h.Final(digest), EDG_hash);
    for (std::uint8_t b : digest)
        EXPECT_EQ(b, 0xAA);
    EXPECT_TRUE(h.AllFieldsZero());
}

TEST(Md5, AfterFinalNeedsANewInit)
{
    TOpenMd5 h;
    h.Init();
    h.UpdateStr("abc");
    std::uint8_t digest[16];
    h.Final(digest);
    // Final leaves the object exactly as an unused one, Initialized included.
    EXPECT_TRUE(h.AllFieldsZero());

    try {
        h.UpdateStr("more");
        FAIL() << "Update after Final was accepted";
    } catch (const EDG_hash& e) {
        // Both a later Update and a second Final raise with this message. The digest from the
        // first Final, checked below, is not touched.
        EXPECT_EQ(e.Message(), "Hash not initialized");
    }
    try {
        h.Final(digest);
        FAIL() << "Final after Final was accepted";
    } catch (const EDG_hash& e) {
        EXPECT_EQ(e.Message(), "Hash not initialized");
    }
    EXPECT_TRUE(h.AllFieldsZero());
    EXPECT_EQ(Hex(digest), "900150983cd24fb0d6963f7d28e17f72");

    // A fresh Init makes the same object usable again for a new message.
    h.Init();
    h.UpdateStr("a");
    EXPECT_EQ(FinalHex(h), "0cc175b9c0f1b6a831c399e269772661");
}

TEST(Md5, WipeClearsEverythingAndIsHarmlessTwice)
{
    TOpenMd5 h;
    h.Init();
    const TBytes data = testsupport::PatternBytes(100, 3);
    h.Update(data.data(), 100);
    // After Wipe the object is treated as uninitialised, and wiping again is harmless.
    h.Wipe();
    EXPECT_TRUE(h.AllFieldsZero());
    h.Wipe();
    EXPECT_TRUE(h.AllFieldsZero());
    EXPECT_THROW(h.UpdateStr("x"), EDG_hash);
}

TEST(Md5, InitInMidMessageStartsAfresh)
{
    TDG_md5 h;
    h.Init();
    const TBytes junk = testsupport::PatternBytes(150, 8);
    // The 150 bytes include two compressed blocks and 22 buffered bytes, and Init must discard all
    // of them.
    h.Update(junk.data(), 150);
    h.Init();
    h.UpdateStr("abc");
    EXPECT_EQ(FinalHex(h), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Md5, BitCountCarriesIntoTheHighWord)
{
    // 2^29 - 8 bytes in 1 MiB updates of one buffer, then 16 more bytes: the
    // low word of the bit count overflows inside the last Update.
    const std::size_t MiB = 1 << 20;
    const std::vector<std::uint8_t> zeros(MiB, 0);
    TOpenMd5 h;
    h.Init();
    // 511 MiB plus (1 MiB - 8) is 2^29 - 8 bytes, or 2^32 - 64 bits, which is 0xFFFFFFC0 in the
    // low word.
    for (int i = 0; i < 511; ++i)
        h.Update(zeros.data(), MiB);
    h.Update(zeros.data(), MiB - 8);
    EXPECT_EQ(h.LengthHigh, 0u);
    EXPECT_EQ(h.LengthLow, 0xFFFFFFC0u);
    // 16 more bytes add 128 bits: 0xFFFFFFC0 + 128 = 2^32 + 64, giving high word 1 and low word
    // 64.
    h.Update(zeros.data(), 16);
    EXPECT_EQ(h.LengthHigh, 1u);
    EXPECT_EQ(h.LengthLow, 64u);

    // The length block then carries a high word; check against md5sum.
    const std::string reference =
        testsupport::RunCommand("head -c " + std::to_string((1u << 29) + 8) + " /dev/zero | md5sum").substr(0, 32);
    // The total hashed is 2^29 + 8 bytes, the same count that head -c feeds md5sum.
    EXPECT_EQ(FinalHex(h), reference);
}

TEST(Md5, OneUpdateOf2To29BytesCountsInTheHighWord)
{
    // Anonymous pages that are only read all map the one zero page.
    const std::size_t size = std::size_t{1} << 29;
    // A read-only private mapping of 2^29 bytes, populated up front, so the single Update reads
    // zeros throughout.
    void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    ASSERT_NE(p, MAP_FAILED);
    TOpenMd5 h;
    h.Init();
    // 2^29 fits in the uint32_t count, but its bit count is exactly 2^32, so the low word wraps to
    // 0 and the high word becomes 1. BufferFill is 0 because 2^29 is a multiple of 64.
    h.Update(p, static_cast<std::uint32_t>(size));
    ::munmap(p, size);
    EXPECT_EQ(h.LengthHigh, 1u);
    EXPECT_EQ(h.LengthLow, 0u);
    EXPECT_EQ(h.BufferFill, 0u);
}

TEST(Md5, RotateLeft32)
{
    // Bits shifted out at the top come back at the bottom: the top bit of 0x80000001 wraps to bit
    // 0, giving 3.
    EXPECT_EQ(RotateLeft32(0x80000001u, 1), 0x00000003u);
    EXPECT_EQ(RotateLeft32(0x12345678u, 4), 0x23456781u);
    EXPECT_EQ(RotateLeft32(0x12345678u, 23), 0x3C091A2Bu);
    EXPECT_EQ(RotateLeft32(0x12345678u, 31), 0x091A2B3Cu);
    EXPECT_EQ(RotateLeft32(0x12345678u, 0), 0x12345678u);
    // The rotation is usable in a constant expression.
    static_assert(RotateLeft32(1u, 7) == 128u);
}

}  // namespace
