// libFuzzer target: decoding any text must stay inside its buffers and give
// no more bytes than the room the routines document; encoding and decoding
// must round-trip.

#include "digest/DGbase64.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {

void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 100000)
        return 0;
    const auto n = static_cast<std::int32_t>(size);

    // Exact-size heap copies, so the address sanitizer sees any step outside.
    std::unique_ptr<std::uint8_t[]> in(new std::uint8_t[size]);
    if (size)
        std::memcpy(in.get(), data, size);

    const std::size_t room = size / 4 * 3;
    std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[room]);
    const std::int32_t got = DecodeBase64(in.get(), out.get(), n);
    Check(got >= 0 && static_cast<std::size_t>(got) <= room);
    Check(got >= static_cast<std::int32_t>(size / 4));  // each whole group gives a byte

    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string decoded = DecodeBase64Short(text);
    const std::size_t shortChars = size < 255 ? size : 255;
    Check(decoded.size() <= shortChars / 4 * 3 && decoded.size() <= 189);
    // The short form is the long form on the first 255 characters.
    const std::int32_t shortGot = DecodeBase64(in.get(), out.get(), static_cast<std::int32_t>(shortChars));
    Check(decoded.size() == static_cast<std::size_t>(shortGot) &&
          std::memcmp(decoded.data(), out.get(), decoded.size()) == 0);

    // Any bytes encode to text that decodes back to them.
    const std::size_t encodedRoom = (size + 2) / 3 * 4;
    std::unique_ptr<char[]> encoded(new char[encodedRoom]);
    Check(EncodeBase64(in.get(), encoded.get(), n) == static_cast<std::int32_t>(encodedRoom));
    std::unique_ptr<std::uint8_t[]> back(new std::uint8_t[encodedRoom / 4 * 3]);
    Check(DecodeBase64(encoded.get(), back.get(), static_cast<std::int32_t>(encodedRoom)) == n);
    Check(size == 0 || std::memcmp(back.get(), data, size) == 0);

    const std::string shortText = EncodeBase64Short(text);
    Check(shortText.size() <= 255 && shortText.c_str()[shortText.size()] == '\0');
    if (size <= 189)
        Check(DecodeBase64Short(shortText) == text);
    return 0;
}
