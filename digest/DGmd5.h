#pragma once
// The MD5 message digest of RFC 1321.

#include "digest/DGbase.h"

#include <cstdint>
#include <string>

// Value rotated left by Amount bits (MD5 uses 4 to 23); an amount of 0 or 32
// gives the value unchanged instead of an undefined shift.
constexpr std::uint32_t RotateLeft32(std::uint32_t Value, unsigned Amount)
{
    return (Value << (Amount & 31u)) | (Value >> ((32u - Amount) & 31u));
}

class TDG_md5 : public TDG_hash {
public:
    using TDG_hash::TDG_hash;
    ~TDG_md5() override;

    static std::int32_t GetId() { return 16; }
    static std::string GetAlgorithm() { return "MD5"; }
    static std::int32_t GetHashSize() { return 128; }
    // Checks two of RFC 1321's test vectors.
    static bool SelfTest();

    TDG_hashclass ClassType() const override { return HashClassOf<TDG_md5>(); }

    void Init() override;
    // Writes the 16-byte digest in RFC 1321's byte order, then wipes.
    void Final(void* Digest) override;
    void Wipe() override;
    void Update(const void* Buffer, std::uint32_t Size) override;

protected:
    // Compresses BlockBuffer into ChainState and empties the buffer.
    void TransformBlock();
    // Compresses one 64-byte block into ChainState.
    void Compress(const std::uint8_t* Block);

    // The 64-bit count of message bits, high word first.
    std::uint32_t LengthHigh = 0;
    std::uint32_t LengthLow = 0;
    // Bytes waiting in BlockBuffer, below 64 between calls; the bytes after
    // them are always zero, which the padding in Final relies on.
    std::uint32_t BufferFill = 0;
    std::uint32_t ChainState[4] = {};  // A, B, C, D
    std::uint8_t BlockBuffer[64] = {};
};
