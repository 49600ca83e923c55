#pragma once
// Base64 (RFC 4648, standard alphabet, "=" padding) on memory areas and on
// short strings of at most 255 characters.

#include <cstdint>
#include <string>

// Encodes Size bytes; Output needs room for ((Size + 2) div 3) * 4 characters,
// which is the count returned. A negative size encodes nothing.
std::int32_t EncodeBase64(const void* Input, void* Output, std::int32_t Size);

// Decodes Size characters in whole groups of four; characters after the last
// whole group are ignored. Output needs room for (Size div 4) * 3 bytes.
// Returns the count written. Nothing is rejected: "=" in the third or fourth
// place of a group marks a position without data, and a character outside
// the alphabet counts as the value 0.
std::int32_t DecodeBase64(const void* Input, void* Output, std::int32_t Size);

// The Base64 text of S, cut at 255 characters. Only the first 255 characters
// of a longer S count, as a short string holds no more.
std::string EncodeBase64Short(const std::string& S);
// The bytes of the first 255 characters of S, at most 189.
std::string DecodeBase64Short(const std::string& S);
