/*
 * Computes MD5 digests incrementally over data given in pieces. Update adds the byte count to a
 * 64-bit bit counter and tops up the 64-byte BlockBuffer. It compresses whole blocks straight from
 * the caller's data and keeps the tail. Final appends the 0x80 marker and the little-endian bit
 * count, compresses the last one or two blocks and writes ChainState out little-endian. Update and
 * Final raise EDG_hash unless Init has run. Final and Wipe clear the initialized flag, so each new
 * message needs Init. Wipe zeroes all state through explicit_bzero.
 */
#include "digest/DGmd5.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string.h>  // explicit_bzero

namespace {

// Reads four bytes as a little-endian word whatever the host order. memcpy avoids an unaligned
// load, and big-endian hosts swap the bytes afterwards.
inline std::uint32_t Load32LE(const std::uint8_t* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap32(v);
    return v;
}

inline void Store32LE(std::uint8_t* p, std::uint32_t v)
{
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap32(v);
    std::memcpy(p, &v, 4);
}

inline std::uint32_t F(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    // Takes y's bits where x is set and z's elsewhere; the xor form gives the same value as (x &
    // y) | (~x & z) with one operation fewer.
    return z ^ (x & (y ^ z));
}
// (x & z) | (y & ~z); the two halves share no bit, so adding them gives the
// same value and lets both be computed at once.
inline std::uint32_t G(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    return (x & z) + (y & ~z);
}
inline std::uint32_t H(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    return x ^ y ^ z;
}
inline std::uint32_t I(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    return y ^ (x | ~z);
}

// One step: a := b + ((a + Fn(b, c, d) + x + t) <<< s).
#define MD5_STEP(Fn, a, b, c, d, x, s, t) a = b + RotateLeft32(a + (x) + (t) + Fn(b, c, d), s)

// The digests SelfTest expects for "abc" and for the lower-case alphabet.
const std::uint8_t kDigestAbc[16] = {0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0,
                                     0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72};
const std::uint8_t kDigestAlphabet[16] = {0xc3, 0xfc, 0xd3, 0xd7, 0x61, 0x92, 0xe4, 0x00,
                                          0x7d, 0xfb, 0x49, 0x6c, 0xca, 0x67, 0xe1, 0x3b};

}  // namespace

TDG_md5::~TDG_md5()
{
    WipeIfInitialized();
}

void TDG_md5::Init()
{
    Wipe();
    // Wipe first, so the counters, the fill and the whole buffer start at zero under the new
    // chaining values.
    ChainState[0] = 0x67452301u;
    ChainState[1] = 0xefcdab89u;
    ChainState[2] = 0x98badcfeu;
    ChainState[3] = 0x10325476u;
    Initialized = true;
}

void TDG_md5::Wipe()
{
    // Not a plain memset: the wipe in the destructor must not be optimised
    // away as a store to an object about to die.
    explicit_bzero(BlockBuffer, sizeof BlockBuffer);
    explicit_bzero(ChainState, sizeof ChainState);
    explicit_bzero(&LengthHigh, sizeof LengthHigh);
    explicit_bzero(&LengthLow, sizeof LengthLow);
    explicit_bzero(&BufferFill, sizeof BufferFill);
    Initialized = false;
}

void TDG_md5::Update(const void* Buffer, std::uint32_t Size)
{
    if (!Initialized)
        throw EDG_hash("Hash not initialized");

    // Size << 3 loses its top three bits, and Size >> 29 carries them into LengthHigh. For Size =
    // 0x20000000, bits is 0 and LengthHigh grows by 1.
    const std::uint32_t bits = Size << 3;
    LengthHigh += Size >> 29;
    LengthLow += bits;
    // The low word wrapped: for example, 0xFFFFFFF8 plus 8 bits gives 0, which is less than 8, so
    // one is carried.
    if (LengthLow < bits)
        ++LengthHigh;

    const auto* p = static_cast<const std::uint8_t*>(Buffer);
    if (BufferFill > 0) {
        // take fills the buffer at most to 64 bytes; a smaller Size leaves it partly filled and
        // returns below without compressing.
        const std::uint32_t take = std::min(Size, 64 - BufferFill);
        std::memcpy(BlockBuffer + BufferFill, p, take);
        BufferFill += take;
        p += take;
        Size -= take;
        if (BufferFill < 64)
            return;
        TransformBlock();
    }
    // Whole blocks are compressed straight from the caller's data.
    for (; Size >= 64; p += 64, Size -= 64)
        Compress(p);
    // BufferFill is 0 here, either from the start or reset by TransformBlock, so the tail goes to
    // the buffer's start and stays below 64 bytes.
    if (Size > 0) {
        std::memcpy(BlockBuffer, p, Size);
        BufferFill = Size;
    }
}

void TDG_md5::Final(void* Digest)
{
    if (!Initialized)
        throw EDG_hash("Hash not initialized");

    // BufferFill is below 64, so the marker fits, and the zero bytes after it are already the
    // padding.
    BlockBuffer[BufferFill] = 0x80;
    // The 8 length bytes need offsets 56 to 63. With 60 bytes, the marker goes at 60, that block
    // is compressed, and a second block holds only zeros and the length. With 55 bytes, everything
    // fits in one block.
    if (BufferFill >= 56)
        TransformBlock();
    // Low word first, so the 64-bit count is stored little-endian as a whole.
    Store32LE(BlockBuffer + 56, LengthLow);
    Store32LE(BlockBuffer + 60, LengthHigh);
    TransformBlock();

    auto* out = static_cast<std::uint8_t*>(Digest);
    for (int i = 0; i < 4; ++i)
        Store32LE(out + 4 * i, ChainState[i]);
    // Wipe after the digest is written, so no message bytes or chaining state outlive Final.
    Wipe();
}

void TDG_md5::TransformBlock()
{
    Compress(BlockBuffer);
    BufferFill = 0;
    // Without this zeroing, a second padding block in Final would carry the previous block's bytes
    // instead of zeros.
    std::memset(BlockBuffer, 0, sizeof BlockBuffer);
}

void TDG_md5::Compress(const std::uint8_t* Block)
{
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = Load32LE(Block + 4 * i);

    // Each step rewrites one of a, b, c and d, and the roles rotate so each is updated once every
    // four steps.
    std::uint32_t a = ChainState[0];
    std::uint32_t b = ChainState[1];
    std::uint32_t c = ChainState[2];
    std::uint32_t d = ChainState[3];

    // Round 1
    MD5_STEP(F, a, b, c, d, x[0], 7, 0xd76aa478u);
    MD5_STEP(F, d, a, b, c, x[1], 12, 0xe8c7b756u);
    MD5_STEP(F, c, d, a, b, x[2], 17, 0x242070dbu);
    MD5_STEP(F, b, c, d, a, x[3], 22, 0xc1bdceeeu);
    MD5_STEP(F, a, b, c, d, x[4], 7, 0xf57c0fafu);
    MD5_STEP(F, d, a, b, c, x[5], 12, 0x4787c62au);
    MD5_STEP(F, c, d, a, b, x[6], 17, 0xa8304613u);
    MD5_STEP(F, b, c, d, a, x[7], 22, 0xfd469501u);
    MD5_STEP(F, a, b, c, d, x[8], 7, 0x698098d8u);
    MD5_STEP(F, d, a, b, c, x[9], 12, 0x8b44f7afu);
    MD5_STEP(F, c, d, a, b, x[10], 17, 0xffff5bb1u);
    MD5_STEP(F, b, c, d, a, x[11], 22, 0x895cd7beu);
    MD5_STEP(F, a, b, c, d, x[12], 7, 0x6b901122u);
    MD5_STEP(F, d, a, b, c, x[13], 12, 0xfd987193u);
    MD5_STEP(F, c, d, a, b, x[14], 17, 0xa679438eu);
    MD5_STEP(F, b, c, d, a, x[15], 22, 0x49b40821u);

    // Round 2
    MD5_STEP(G, a, b, c, d, x[1], 5, 0xf61e2562u);
    MD5_STEP(G, d, a, b, c, x[6], 9, 0xc040b340u);
    MD5_STEP(G, c, d, a, b, x[11], 14, 0x265e5a51u);
    MD5_STEP(G, b, c, d, a, x[0], 20, 0xe9b6c7aau);
    MD5_STEP(G, a, b, c, d, x[5], 5, 0xd62f105du);
    MD5_STEP(G, d, a, b, c, x[10], 9, 0x02441453u);
    MD5_STEP(G, c, d, a, b, x[15], 14, 0xd8a1e681u);
    MD5_STEP(G, b, c, d, a, x[4], 20, 0xe7d3fbc8u);
    MD5_STEP(G, a, b, c, d, x[9], 5, 0x21e1cde6u);
    MD5_STEP(G, d, a, b, c, x[14], 9, 0xc33707d6u);
    MD5_STEP(G, c, d, a, b, x[3], 14, 0xf4d50d87u);
    MD5_STEP(G, b, c, d, a, x[8], 20, 0x455a14edu);
    MD5_STEP(G, a, b, c, d, x[13], 5, 0xa9e3e905u);
    MD5_STEP(G, d, a, b, c, x[2], 9, 0xfcefa3f8u);
    MD5_STEP(G, c, d, a, b, x[7], 14, 0x676f02d9u);
    MD5_STEP(G, b, c, d, a, x[12], 20, 0x8d2a4c8au);

    // Round 3
    MD5_STEP(H, a, b, c, d, x[5], 4, 0xfffa3942u);
    MD5_STEP(H, d, a, b, c, x[8], 11, 0x8771f681u);
    MD5_STEP(H, c, d, a, b, x[11], 16, 0x6d9d6122u);
    MD5_STEP(H, b, c, d, a, x[14], 23, 0xfde5380cu);
    MD5_STEP(H, a, b, c, d, x[1], 4, 0xa4beea44u);
    MD5_STEP(H, d, a, b, c, x[4], 11, 0x4bdecfa9u);
    MD5_STEP(H, c, d, a, b, x[7], 16, 0xf6bb4b60u);
    MD5_STEP(H, b, c, d, a, x[10], 23, 0xbebfbc70u);
    MD5_STEP(H, a, b, c, d, x[13], 4, 0x289b7ec6u);
    MD5_STEP(H, d, a, b, c, x[0], 11, 0xeaa127fau);
    MD5_STEP(H, c, d, a, b, x[3], 16, 0xd4ef3085u);
    MD5_STEP(H, b, c, d, a, x[6], 23, 0x04881d05u);
    MD5_STEP(H, a, b, c, d, x[9], 4, 0xd9d4d039u);
    MD5_STEP(H, d, a, b, c, x[12], 11, 0xe6db99e5u);
    MD5_STEP(H, c, d, a, b, x[15], 16, 0x1fa27cf8u);
    MD5_STEP(H, b, c, d, a, x[2], 23, 0xc4ac5665u);

    // Round 4
    MD5_STEP(I, a, b, c, d, x[0], 6, 0xf4292244u);
    MD5_STEP(I, d, a, b, c, x[7], 10, 0x432aff97u);
    MD5_STEP(I, c, d, a, b, x[14], 15, 0xab9423a7u);
    MD5_STEP(I, b, c, d, a, x[5], 21, 0xfc93a039u);
    MD5_STEP(I, a, b, c, d, x[12], 6, 0x655b59c3u);
    MD5_STEP(I, d, a, b, c, x[3], 10, 0x8f0ccc92u);
    MD5_STEP(I, c, d, a, b, x[10], 15, 0xffeff47du);
    MD5_STEP(I, b, c, d, a, x[1], 21, 0x85845dd1u);
    MD5_STEP(I, a, b, c, d, x[8], 6, 0x6fa87e4fu);
    MD5_STEP(I, d, a, b, c, x[15], 10, 0xfe2ce6e0u);
    MD5_STEP(I, c, d, a, b, x[6], 15, 0xa3014314u);
    MD5_STEP(I, b, c, d, a, x[13], 21, 0x4e0811a1u);
    MD5_STEP(I, a, b, c, d, x[4], 6, 0xf7537e82u);
    MD5_STEP(I, d, a, b, c, x[11], 10, 0xbd3af235u);
    MD5_STEP(I, c, d, a, b, x[2], 15, 0x2ad7d2bbu);
    MD5_STEP(I, b, c, d, a, x[9], 21, 0xeb86d391u);

    // Adding the block's result to the incoming state, modulo 2^32, makes the output of each block
    // depend on all earlier blocks.
    ChainState[0] += a;
    ChainState[1] += b;
    ChainState[2] += c;
    ChainState[3] += d;
}

bool TDG_md5::SelfTest()
{
    // A local object, so the test leaves every other instance untouched.
    TDG_md5 hash;
    std::uint8_t digest[16];

    hash.Init();
    hash.UpdateStr("abc");
    hash.Final(digest);
    const bool first = std::memcmp(digest, kDigestAbc, sizeof digest) == 0;

    // Final wiped the state and cleared the flag, so the second message needs Init again.
    hash.Init();
    hash.UpdateStr("abcdefghijklmnopqrstuvwxyz");
    hash.Final(digest);
    const bool second = std::memcmp(digest, kDigestAlphabet, sizeof digest) == 0;

    return first && second;
}
