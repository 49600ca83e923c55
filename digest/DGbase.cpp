/*
 * Implements the byte-buffer routines and the shared parts of the hash and cipher bases: chunked
 * stream hashing, cipher keys from a hashed text, chunked stream encryption and Base64 string
 * encryption. Stream data passes through ForEachChunk, which clamps each read count before a
 * hash's Update or a cipher's in-place operation sees the buffer. A cipher's Init here only checks
 * the key size against its class's MaxKeySize. InitFromHashedKey feeds it a digest that is
 * overwritten with 0xFF before release. Block ciphers send Encrypt and Decrypt to the operation
 * pair chosen by FCipherMode.
 */
#include "digest/DGbase.h"

#include "digest/DGbase64.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

void XorBytes(void* Dest, const void* Src, std::uint32_t Size)
{
    auto* d = static_cast<std::uint8_t*>(Dest);
    const auto* s = static_cast<const std::uint8_t*>(Src);
    for (std::uint32_t i = 0; i < Size; ++i)
        d[i] ^= s[i];
}

void XorWords(void* Dest, const void* Src, std::uint32_t Size)
{
    auto* d = static_cast<std::uint8_t*>(Dest);
    const auto* s = static_cast<const std::uint8_t*>(Src);
    // The loop test is Size - i >= 4 rather than i + 4 <= Size, so it can't wrap when Size is near
    // 4 GiB.
    std::uint32_t i = 0;
    // memcpy makes the word loads and stores safe at any alignment.
    for (; Size - i >= 4; i += 4) {
        std::uint32_t a, b;
        std::memcpy(&a, d + i, 4);
        std::memcpy(&b, s + i, 4);
        a ^= b;
        std::memcpy(d + i, &a, 4);
    }
    // The 0 to 3 bytes after the last whole word are done one at a time. For example, Size 10 does
    // words at 0 and 4, then bytes 8 and 9.
    for (; i < Size; ++i)
        d[i] ^= s[i];
}

void FillBytes(void* Dest, std::int32_t Size, std::uint8_t Value)
{
    if (Size > 0)
        std::memset(Dest, Value, static_cast<std::size_t>(Size));
}

void ZeroBytes(void* Dest, std::int32_t Size)
{
    FillBytes(Dest, Size, 0);
}

void FillChars(void* Dest, std::int32_t Size, char Value)
{
    FillBytes(Dest, Size, static_cast<std::uint8_t>(Value));
}

namespace {

// Fills key material before it is released; the barrier keeps the compiler
// from dropping the stores to memory that is about to be freed.
void BurnBytes(void* p, std::size_t n, std::uint8_t value)
{
    std::memset(p, value, n);
    __asm__ __volatile__("" : : "r"(p) : "memory");
}

// Reads Size bytes of Stream in chunks of 8192 and hands each chunk to Fn
// with the count the stream gave, kept within what was asked for: a stream
// that claims more (or a negative count) must not make Fn read past the buffer.
template <class Fn>
void ForEachChunk(rtl::TStream& Stream, std::uint32_t Size, Fn fn)
{
    constexpr std::uint32_t kChunk = 8192;
    std::array<std::uint8_t, kChunk> buffer;
    auto pass = [&](std::uint32_t want) {
        std::int64_t got = Stream.Read(buffer.data(), want);
        if (got < 0)
            got = 0;
        if (got > want)
            got = want;
        fn(buffer.data(), static_cast<std::uint32_t>(got));
    };
    // For example, Size 20000 makes two passes of 8192 bytes and one of 3616.
    for (std::uint32_t i = Size / kChunk; i > 0; --i)
        pass(kChunk);
    if (Size % kChunk != 0)
        pass(Size % kChunk);
}

}  // namespace

TDG_hash::~TDG_hash()
{
    WipeIfInitialized();
}

void TDG_hash::UpdateStream(rtl::TStream& Stream, std::uint32_t Size)
{
    ForEachChunk(Stream, Size, [this](std::uint8_t* p, std::uint32_t n) { Update(p, n); });
}

void TDG_hash::UpdateStr(const std::string& Str)
{
    // One Update for any text below 4 GiB; a longer one goes in pieces
    // rather than having its count cut to 32 bits.
    const char* p = Str.data();
    std::size_t left = Str.size();
    do {
        // For example, on a 64-bit build a 5 GiB text goes as one Update of 4294967295 bytes and
        // one of the rest. An empty text still makes one Update with size 0.
        const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(left, UINT32_MAX));
        Update(p, n);
        p += n;
        left -= n;
    } while (left > 0);
}

TDG_cipher::TDG_cipher(rtl::TComponent* AOwner) : TDG_algorithm(AOwner)
{
    Wipe();
}

TDG_cipher::~TDG_cipher()
{
    WipeIfInitialized();
}

void TDG_cipher::Init(const void* /*Key*/, std::uint32_t Size, const void* /*InitVector*/)
{
    // Wiping before the size check means a refused size leaves the object uninitialised rather
    // than still marked with the earlier key.
    if (Initialized)
        Wipe();
    // Converted to unsigned, a negative MaxKeySize such as -1 becomes 4294967295, which is how a
    // negative value ends up as no upper bound.
    const auto max = static_cast<std::uint32_t>(ClassType()->GetMaxKeySize());
    if (Size == 0 || Size % 4 != 0 || Size > max)
        throw EDG_cipher("Invalid key size");
    Initialized = true;
}

void TDG_cipher::Wipe()
{
    Initialized = false;
}

void TDG_cipher::InitFromHashedKey(const std::string& Key, TDG_hashclass HashType)
{
    if (Initialized)
        Wipe();

    // The digest is burned with 0xFF and freed when the function leaves, whether it returns or
    // throws.
    struct Digest {
        std::uint8_t* data = nullptr;
        std::size_t size = 0;
        ~Digest()
        {
            if (data) {
                BurnBytes(data, size, 0xFF);
                delete[] data;
            }
        }
    } digest;

    try {
        if (!HashType)
            throw EDG_cipher("No hash class");
        const std::int32_t hashSize = HashType->GetHashSize();
        // GetHashSize is in bits, so 128 gives 16 bytes. A base class's -1 gives 0 bytes, because
        // integer division truncates toward zero.
        const std::int32_t bytes = hashSize / 8;
        if (bytes < 0)
            throw std::bad_alloc();
        digest.size = static_cast<std::size_t>(bytes);
        // At least one byte, so a zero-size digest still has an address.
        digest.data = new std::uint8_t[std::max<std::size_t>(digest.size, 1)]();
        {
            // This scope destroys the hash object before Init, so only the digest buffer outlives
            // the hashing.
            std::unique_ptr<TDG_hash> hash(HashType->Create(this));
            hash->Init();
            hash->UpdateStr(Key);
            hash->Final(digest.data);
        }
        // For example, a 160-bit digest with MaxKeySize 128 gives Init a size of 128.
        const std::int32_t keySize = std::min(ClassType()->GetMaxKeySize(), hashSize);
        Init(digest.data, static_cast<std::uint32_t>(keySize), nullptr);
    } catch (...) {
        throw EDG_cipher("Unable to allocate sufficient memory for hash digest");
    }
}

template <class Op>
std::uint32_t TDG_cipher::StreamPasses(rtl::TStream& InStream, rtl::TStream& OutStream, std::uint32_t Size, Op op)
{
    std::uint32_t total = 0;
    // Each chunk is counted, transformed in place in the shared buffer and written with its
    // clamped count, so the output gets exactly as many bytes as were read.
    ForEachChunk(InStream, Size, [&](std::uint8_t* p, std::uint32_t n) {
        total += n;
        op(p, n);
        OutStream.Write(p, n);
    });
    return total;
}

std::uint32_t TDG_cipher::EncryptStream(rtl::TStream& InStream, rtl::TStream& OutStream, std::uint32_t Size)
{
    return StreamPasses(InStream, OutStream, Size, [this](std::uint8_t* p, std::uint32_t n) { Encrypt(p, p, n); });
}

std::uint32_t TDG_cipher::DecryptStream(rtl::TStream& InStream, rtl::TStream& OutStream, std::uint32_t Size)
{
    return StreamPasses(InStream, OutStream, Size, [this](std::uint8_t* p, std::uint32_t n) { Decrypt(p, p, n); });
}

namespace {

constexpr std::size_t kShortMax = 255;

template <class Op>
std::string EncryptToBase64(const std::string& Str, Op op)
{
    std::string bytes(Str.size(), '\0');
    op(Str.data(), bytes.data(), static_cast<std::uint32_t>(Str.size()));
    if (bytes.size() > kShortMax)
        bytes.resize(kShortMax);
    return EncodeBase64Short(bytes);
}

template <class Op>
std::string DecryptFromBase64(const std::string& Str, Op op)
{
    // Only the first 255 characters are decoded. The decrypted length is whatever
    // DecodeBase64Short returns.
    std::string bytes = DecodeBase64Short(Str.substr(0, kShortMax));
    op(bytes.data(), bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return bytes;
}

}  // namespace

std::string TDG_cipher::EncryptString(const std::string& Str)
{
    return EncryptToBase64(Str, [this](const void* in, void* out, std::uint32_t n) { Encrypt(in, out, n); });
}

std::string TDG_cipher::DecryptString(const std::string& Str)
{
    return DecryptFromBase64(Str, [this](const void* in, void* out, std::uint32_t n) { Decrypt(in, out, n); });
}

TDG_blockcipher::TDG_blockcipher(rtl::TComponent* AOwner) : TDG_cipher(AOwner), FCipherMode(cmCBC) {}

void TDG_blockcipher::Encrypt(const void* Indata, void* Outdata, std::uint32_t Size)
{
    // A mode value outside the five enumerators matches no case, so the call does nothing.
    switch (FCipherMode) {
    case cmCBC: EncryptCBC(Indata, Outdata, Size); break;
    case cmCFB8bit: EncryptCFB8bit(Indata, Outdata, Size); break;
    case cmCFBblock: EncryptCFBblock(Indata, Outdata, Size); break;
    case cmOFB: EncryptOFB(Indata, Outdata, Size); break;
    case cmCTR: EncryptCTR(Indata, Outdata, Size); break;
    }
}

void TDG_blockcipher::Decrypt(const void* Indata, void* Outdata, std::uint32_t Size)
{
    switch (FCipherMode) {
    case cmCBC: DecryptCBC(Indata, Outdata, Size); break;
    case cmCFB8bit: DecryptCFB8bit(Indata, Outdata, Size); break;
    case cmCFBblock: DecryptCFBblock(Indata, Outdata, Size); break;
    case cmOFB: DecryptOFB(Indata, Outdata, Size); break;
    case cmCTR: DecryptCTR(Indata, Outdata, Size); break;
    }
}

std::string TDG_blockcipher::EncryptString(const std::string& Str)
{
    // 8-bit CFB works one byte at a time, so a text of any length needs no padding to the block
    // size.
    return EncryptToBase64(Str, [this](const void* in, void* out, std::uint32_t n) { EncryptCFB8bit(in, out, n); });
}

std::string TDG_blockcipher::DecryptString(const std::string& Str)
{
    return DecryptFromBase64(Str, [this](const void* in, void* out, std::uint32_t n) { DecryptCFB8bit(in, out, n); });
}
