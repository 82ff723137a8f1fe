#pragma once
#include <cstdint>
#include <span>
#include <string>

// Turning the bytes of a resource file into UTF-8 text. Malformed input never
// fails: every ill-formed sequence becomes U+FFFD.
namespace LumekAvatar::TextDecoding {

// The bytes read as UTF-8. Each maximal ill-formed subpart becomes one
// U+FFFD; a byte-order mark is kept as the character U+FEFF and zero bytes as
// NUL characters.
std::string DecodeUtf8(std::span<const std::uint8_t> bytes);

// The bytes read as UTF-8, unless a byte-order mark at their start names
// UTF-8, UTF-16 or UTF-32 (either byte order), which then decides the
// encoding. The mark itself is dropped.
std::string DecodeByByteOrderMark(std::span<const std::uint8_t> bytes);

}  // namespace LumekAvatar::TextDecoding
