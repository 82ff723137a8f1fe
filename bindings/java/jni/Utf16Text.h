#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace LumekJni {

// Java strings are UTF-16; the player's C interface speaks UTF-8. JNI's own
// "modified UTF-8" calls write characters outside the BMP as two three-byte
// surrogates and NUL as two bytes, so the glue converts both ways itself.

// Every byte of the input counts, NULs included. Each maximal ill-formed
// subsequence (a stray continuation byte, a cut-off sequence, an overlong
// form, an encoded surrogate, a value past U+10FFFF) becomes one U+FFFD.
std::vector<std::uint16_t> Utf8ToUtf16(std::string_view utf8);

// A surrogate without its partner becomes U+FFFD.
std::string Utf16ToUtf8(const std::uint16_t* units, std::size_t count);

}  // namespace LumekJni
