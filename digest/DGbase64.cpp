/*
 * Converts between bytes and Base64 text in the standard 64-character alphabet with "=" padding.
 * Encode turns each 3-byte group into four characters and pads a final one- or two-byte group. Its
 * character limit lets the short-string wrapper cut the text while still learning the full length.
 * Decode reads whole four-character groups through a 256-entry table, and "=" in the third or
 * fourth place drops the bytes that place would give. The exported int32 functions return 0 for
 * non-positive or too-short sizes; the short-string versions cap input at 255 characters and size
 * the result string before filling it.
 */
#include "digest/DGbase64.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

constexpr std::size_t kShortMax = 255;
// The alphabet's values run from 0 to 63, so 255 can never be data and is free to mark "=".
constexpr std::uint8_t kNoData = 255;

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Value of every possible character: the alphabet's 0 to 63, "=" the marker,
// anything else 0. Indexed by the character's byte, so no input reads outside it.
constexpr std::array<std::uint8_t, 256> MakeDecodeTable()
{
    std::array<std::uint8_t, 256> t{};
    for (std::uint8_t i = 0; i < 64; ++i)
        t[static_cast<unsigned char>(kAlphabet[i])] = i;
    t['='] = kNoData;
    return t;
}

constexpr std::array<std::uint8_t, 256> kDecode = MakeDecodeTable();

// Encodes Size bytes but writes no more than Limit characters; returns the
// full encoded length.
std::size_t Encode(const std::uint8_t* in, char* out, std::size_t size, std::size_t limit)
{
    // For example, 5 bytes give (5 + 2) / 3 * 4 = 8 characters.
    const std::size_t full = (size + 2) / 3 * 4;
    std::size_t pos = 0;
    // pos advances even when nothing is written, so it counts every character the encoding
    // produces, not only those stored.
    auto put = [&](char c) {
        if (pos < limit)
            out[pos] = c;
        ++pos;
    };
    std::size_t i = 0;
    for (; i + 3 <= size && pos < limit; i += 3) {
        const unsigned b0 = in[i], b1 = in[i + 1], b2 = in[i + 2];
        put(kAlphabet[b0 >> 2]);
        put(kAlphabet[((b0 & 3) << 4) | (b1 >> 4)]);
        put(kAlphabet[((b1 & 15) << 2) | (b2 >> 6)]);
        put(kAlphabet[b2 & 63]);
    }
    // Once the limit is reached the tail would store nothing, so only the full length is left to
    // report.
    if (pos >= limit)
        return full;
    // rest is 0, 1 or 2. For the single byte 77: 77 >> 2 = 19 gives 'T', and (77 & 3) << 4 = 16
    // gives 'Q', so the text is "TQ==".
    const std::size_t rest = size - i;
    if (rest == 1) {
        const unsigned b0 = in[i];
        put(kAlphabet[b0 >> 2]);
        put(kAlphabet[(b0 & 3) << 4]);
        put('=');
        put('=');
    } else if (rest == 2) {
        const unsigned b0 = in[i], b1 = in[i + 1];
        put(kAlphabet[b0 >> 2]);
        put(kAlphabet[((b0 & 3) << 4) | (b1 >> 4)]);
        put(kAlphabet[(b1 & 15) << 2]);
        put('=');
    }
    return full;
}

std::size_t Decode(const std::uint8_t* in, std::uint8_t* out, std::size_t size)
{
    std::size_t n = 0;
    // Only whole groups are read: with size 10 the groups start at 0 and 4, and the last two
    // characters are skipped.
    for (std::size_t g = 0; g + 4 <= size; g += 4) {
        const unsigned d0 = kDecode[in[g]];
        const unsigned d1 = kDecode[in[g + 1]];
        const unsigned d2 = kDecode[in[g + 2]];
        const unsigned d3 = kDecode[in[g + 3]];
        // The cast drops bits shifted past eight. Decoding "TQ==": d0 = 19 and d1 = 16 give (19 <<
        // 2) | (16 >> 4) = 77.
        out[n++] = static_cast<std::uint8_t>((d0 << 2) | (d1 >> 4));
        if (d2 != kNoData) {
            out[n++] = static_cast<std::uint8_t>((d1 << 4) | (d2 >> 2));
            if (d3 != kNoData)
                out[n++] = static_cast<std::uint8_t>((d2 << 6) | d3);
        }
    }
    return n;
}

}  // namespace

std::int32_t EncodeBase64(const void* Input, void* Output, std::int32_t Size)
{
    if (Size <= 0)
        return 0;
    const auto size = static_cast<std::size_t>(Size);
    // SIZE_MAX as the limit means the text is never cut.
    return static_cast<std::int32_t>(
        Encode(static_cast<const std::uint8_t*>(Input), static_cast<char*>(Output), size, SIZE_MAX));
}

std::int32_t DecodeBase64(const void* Input, void* Output, std::int32_t Size)
{
    // Fewer than four characters hold no whole group.
    if (Size < 4)
        return 0;
    return static_cast<std::int32_t>(Decode(static_cast<const std::uint8_t*>(Input), static_cast<std::uint8_t*>(Output),
                                            static_cast<std::size_t>(Size)));
}

std::string EncodeBase64Short(const std::string& S)
{
    const std::size_t size = std::min(S.size(), kShortMax);
    // 255 bytes would need (255 + 2) / 3 * 4 = 340 characters; the buffer holds 255, and Encode
    // stores only that many.
    std::string result(std::min((size + 2) / 3 * 4, kShortMax), '\0');
    Encode(reinterpret_cast<const std::uint8_t*>(S.data()), result.data(), size, result.size());
    return result;
}

std::string DecodeBase64Short(const std::string& S)
{
    const std::size_t size = std::min(S.size(), kShortMax);
    // 255 characters hold 63 whole groups, at most 189 bytes; the resize shrinks the string to the
    // count written.
    std::string result(size / 4 * 3, '\0');
    result.resize(
        Decode(reinterpret_cast<const std::uint8_t*>(S.data()), reinterpret_cast<std::uint8_t*>(result.data()), size));
    return result;
}
