/*
 * Decodes file bytes into UTF-8 text, on request guided by a leading byte-order mark.
 * DecodeByByteOrderMark strips a known mark and hands the rest to the UTF-8, UTF-16 or UTF-32
 * decoder; without a mark it falls back to DecodeUtf8. The two wide decoders build code points and
 * encode them through AppendUtf8, while DecodeUtf8 validates sequences and copies the good ones
 * unchanged. Every round of a decoder moves forward, so malformed input cannot stall it.
 */
#include "loader/TextDecoding.h"

#include <cstddef>
#include <initializer_list>

namespace LumekAvatar::TextDecoding {
namespace {

constexpr char32_t Replacement = 0xFFFD;

// Does not check its argument, so callers swap surrogates and values above U+10FFFF for the
// replacement first. U+20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& text, char32_t code) {
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool IsSurrogate(char32_t code) { return code >= 0xD800 && code <= 0xDFFF; }

// The length of the sequence that `lead` starts and the range its second
// byte must fall in; length 0 for a byte that starts no sequence.
struct LeadByte {
    std::size_t length;
    std::uint8_t low, high;
};

// C0, C1 and F5 upward start no valid sequence and get length 0. The narrowed second-byte ranges
// after E0 and F0 shut out overlong forms. ED has to be tested before the E1 to EF range, which
// would otherwise accept it with the full range.
LeadByte Classify(std::uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
    if (lead == 0xE0) return {3, 0xA0, 0xBF};
    if (lead == 0xED) return {3, 0x80, 0x9F};  // no encoded surrogates
    if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
    if (lead == 0xF0) return {4, 0x90, 0xBF};
    if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
    if (lead == 0xF4) return {4, 0x80, 0x8F};  // nothing above U+10FFFF
    return {0, 0, 0};
}

std::string DecodeUtf16(std::span<const std::uint8_t> bytes, bool bigEndian) {
    std::string text;
    text.reserve(bytes.size());
    const auto unit = [&](std::size_t at) -> char32_t {
        return bigEndian ? (bytes[at] << 8) | bytes[at + 1] : bytes[at] | (bytes[at + 1] << 8);
    };
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        const char32_t first = unit(i);
        const bool high = first >= 0xD800 && first <= 0xDBFF;
        // The bound makes sure a whole second unit is there to read. A high surrogate without its
        // partner is replaced alone, and the unit after it is then decoded on its own.
        if (high && i + 3 < bytes.size()) {
            const char32_t second = unit(i + 2);
            if (second >= 0xDC00 && second <= 0xDFFF) {
                // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 =
                // U+1F600.
                AppendUtf8(text, 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00));
                // Skips the low surrogate; the loop's own step skips the high one.
                i += 2;
                continue;
            }
        }
        AppendUtf8(text, IsSurrogate(first) ? Replacement : first);
    }
    // An odd byte left at the end becomes one replacement character.
    if (i < bytes.size()) AppendUtf8(text, Replacement);
    return text;
}

std::string DecodeUtf32(std::span<const std::uint8_t> bytes, bool bigEndian) {
    std::string text;
    text.reserve(bytes.size());
    std::size_t i = 0;
    for (; i + 3 < bytes.size(); i += 4) {
        char32_t code = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            // The most significant byte is taken first in both orders, which for little-endian
            // input means reading the four bytes backwards.
            const std::uint8_t byte = bytes[i + (bigEndian ? k : 3 - k)];
            code = (code << 8) | byte;
        }
        AppendUtf8(text, code > 0x10FFFF || IsSurrogate(code) ? Replacement : code);
    }
    if (i < bytes.size()) AppendUtf8(text, Replacement);
    return text;
}

bool StartsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> mark) {
    if (bytes.size() < mark.size()) return false;
    std::size_t i = 0;
    for (const auto byte : mark)
        if (bytes[i++] != byte) return false;
    return true;
}

}  // namespace

std::string DecodeUtf8(std::span<const std::uint8_t> bytes) {
    std::string text;
    text.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::uint8_t lead = bytes[i];
        if (lead < 0x80) {
            text += static_cast<char>(lead);
            ++i;
            continue;
        }
        const LeadByte kind = Classify(lead);
        // Consume the lead and every continuation byte that still fits; an
        // incomplete or broken sequence is replaced as one unit.
        std::size_t taken = 1;
        while (taken < kind.length && i + taken < bytes.size()) {
            const std::uint8_t next = bytes[i + taken];
            // Only the second byte has a range that depends on the lead. For E2 82 41 the 82 fits
            // and 41 does not, so two bytes become one U+FFFD and 41 is decoded next as the letter
            // A.
            const bool fits = taken == 1 ? next >= kind.low && next <= kind.high : next >= 0x80 && next <= 0xBF;
            if (!fits) break;
            ++taken;
        }
        if (kind.length != 0 && taken == kind.length) {
            text.append(reinterpret_cast<const char*>(bytes.data() + i), taken);
        } else {
            AppendUtf8(text, Replacement);
        }
        i += taken;
    }
    return text;
}

std::string DecodeByByteOrderMark(std::span<const std::uint8_t> bytes) {
    if (StartsWith(bytes, {0xEF, 0xBB, 0xBF})) return DecodeUtf8(bytes.subspan(3));
    // Must come before the UTF-16 test, since FF FE is also the start of this mark. UTF-16
    // little-endian text whose first character is NUL is therefore read as UTF-32.
    if (StartsWith(bytes, {0xFF, 0xFE, 0x00, 0x00})) return DecodeUtf32(bytes.subspan(4), false);
    if (StartsWith(bytes, {0x00, 0x00, 0xFE, 0xFF})) return DecodeUtf32(bytes.subspan(4), true);
    if (StartsWith(bytes, {0xFF, 0xFE})) return DecodeUtf16(bytes.subspan(2), false);
    if (StartsWith(bytes, {0xFE, 0xFF})) return DecodeUtf16(bytes.subspan(2), true);
    return DecodeUtf8(bytes);
}

}  // namespace LumekAvatar::TextDecoding
