#include "digest/DGbase.h"

#include <algorithm>
#include <array>
#include <cstdint>

TDG_hash::~TDG_hash()
{
    WipeIfInitialized();
}

void TDG_hash::UpdateStream(rtl::TStream& Stream, std::uint32_t Size)
{
    constexpr std::uint32_t kChunk = 8192;
    std::array<std::uint8_t, kChunk> buffer;

    auto pass = [&](std::uint32_t want) {
        std::int64_t got = Stream.Read(buffer.data(), want);
        // A stream that claims more than asked for (or a negative count)
        // must not make Update read past the buffer.
        if (got < 0)
            got = 0;
        if (got > want)
            got = want;
        Update(buffer.data(), static_cast<std::uint32_t>(got));
    };

    for (std::uint32_t i = Size / kChunk; i > 0; --i)
        pass(kChunk);
    if (Size % kChunk != 0)
        pass(Size % kChunk);
}

void TDG_hash::UpdateStr(const std::string& Str)
{
    // One Update for any text below 4 GiB; a longer one goes in pieces
    // rather than having its count cut to 32 bits.
    const char* p = Str.data();
    std::size_t left = Str.size();
    do {
        const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(left, UINT32_MAX));
        Update(p, n);
        p += n;
        left -= n;
    } while (left > 0);
}
