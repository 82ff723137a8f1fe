/*
 * Feeds byte sequences to the two decoders and compares the UTF-8 text they return. DecodeUtf8
 * treats its input as UTF-8 and keeps a byte-order mark; DecodeByByteOrderMark picks the encoding
 * from the mark, drops it, and falls back to UTF-8 without one. Neither fails on malformed input:
 * both put U+FFFD in its place.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "loader/TextDecoding.h"

namespace LumekAvatar {
namespace {

using Bytes = std::vector<std::uint8_t>;

// U+FFFD, the replacement character, in UTF-8.
const std::string Fffd = "\xEF\xBF\xBD";
// "Aé€𝄞": one, two, three and four UTF-8 bytes; the last needs a surrogate
// pair in UTF-16.
const std::string Sample = "A\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E";

struct Case {
    const char* name;
    Bytes bytes;
    std::string text;
};

TEST(DecodeUtf8, ReplacesEachIllFormedSubpartOnce) {
    // A replacement covers the longest start of a valid sequence. E2 82 could begin a three-byte
    // character, so both bytes give one. E0 must be followed by A0 to BF, so in E0 80 80 each byte
    // stands alone and gives three.
    const Case cases[] = {
        {"well formed", Bytes(Sample.begin(), Sample.end()), Sample},
        {"lone continuation", {0x80}, Fffd},
        {"truncated two-byte", {0x41, 0xC3}, "A" + Fffd},
        {"truncated three-byte is one unit", {0xE2, 0x82, 0x41}, Fffd + "A"},
        {"truncated four-byte is one unit", {0x61, 0xF0, 0x9D, 0x84, 0x62}, "a" + Fffd + "b"},
        {"overlong two-byte", {0xC0, 0xAF}, Fffd + Fffd},
        {"overlong three-byte", {0xE0, 0x80, 0x80}, Fffd + Fffd + Fffd},
        {"encoded surrogate", {0xED, 0xA0, 0x80}, Fffd + Fffd + Fffd},
        {"above U+10FFFF", {0xF4, 0x90, 0x80, 0x80}, Fffd + Fffd + Fffd + Fffd},
        {"byte that starts nothing", {0xFF, 0x41}, Fffd + "A"},
        {"byte-order mark kept", {0xEF, 0xBB, 0xBF, 0x41}, "\xEF\xBB\xBF" "A"},
        {"zero bytes kept", {0x7B, 0x7D, 0x00, 0x00}, std::string("{}\0\0", 4)},
    };
    for (const auto& c : cases) EXPECT_EQ(TextDecoding::DecodeUtf8(c.bytes), c.text) << c.name;
}

TEST(DecodeByByteOrderMark, MarkChoosesTheEncodingAndIsDropped) {
    // The UTF-32 little endian mark FF FE 00 00 begins with the UTF-16 one, so the longer mark has
    // to be tested first. The last sample character, U+1D11E, becomes a pair in UTF-16: less
    // 0x10000 it is 0xD11E, whose upper ten bits 0x34 give D834 and lower ten 0x11E give DD1E.
    const Case cases[] = {
        {"no mark", Bytes(Sample.begin(), Sample.end()), Sample},
        {"UTF-8", {0xEF, 0xBB, 0xBF, 0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9D, 0x84, 0x9E}, Sample},
        {"UTF-16 LE", {0xFF, 0xFE, 0x41, 0x00, 0xE9, 0x00, 0xAC, 0x20, 0x34, 0xD8, 0x1E, 0xDD}, Sample},
        {"UTF-16 BE", {0xFE, 0xFF, 0x00, 0x41, 0x00, 0xE9, 0x20, 0xAC, 0xD8, 0x34, 0xDD, 0x1E}, Sample},
        {"UTF-32 LE",
         {0xFF, 0xFE, 0x00, 0x00, 0x41, 0x00, 0x00, 0x00, 0xE9, 0x00, 0x00, 0x00, 0xAC, 0x20, 0x00, 0x00, 0x1E,
          0xD1, 0x01, 0x00},
         Sample},
        {"UTF-32 BE",
         {0x00, 0x00, 0xFE, 0xFF, 0x00, 0x00, 0x00, 0x41, 0x00, 0x00, 0x00, 0xE9, 0x00, 0x00, 0x20, 0xAC, 0x00,
          0x01, 0xD1, 0x1E},
         Sample},
        {"mark only", {0xEF, 0xBB, 0xBF}, ""},
        {"UTF-16 unpaired high surrogate", {0xFF, 0xFE, 0x00, 0xD8, 0x41, 0x00}, Fffd + "A"},
        {"UTF-16 lone low surrogate", {0xFE, 0xFF, 0xDC, 0x00}, Fffd},
        {"UTF-16 odd trailing byte", {0xFF, 0xFE, 0x41, 0x00, 0x42}, "A" + Fffd},
        {"UTF-32 beyond U+10FFFF", {0x00, 0x00, 0xFE, 0xFF, 0x00, 0x11, 0x00, 0x00}, Fffd},
        {"UTF-32 surrogate", {0xFF, 0xFE, 0x00, 0x00, 0x00, 0xD8, 0x00, 0x00}, Fffd},
        {"UTF-32 partial unit", {0xFF, 0xFE, 0x00, 0x00, 0x41, 0x00, 0x00, 0x00, 0x42, 0x00}, "A" + Fffd},
        {"UTF-8 after the mark still replaced", {0xEF, 0xBB, 0xBF, 0xC3}, Fffd},
    };
    for (const auto& c : cases) EXPECT_EQ(TextDecoding::DecodeByByteOrderMark(c.bytes), c.text) << c.name;
}

}  // namespace
}  // namespace LumekAvatar
