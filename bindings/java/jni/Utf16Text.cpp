/*
 * Converts text between UTF-8 and UTF-16 one code point at a time, putting U+FFFD where the input
 * is ill-formed rather than failing. Each direction decodes and checks its input in its main loop,
 * then hands a valid code point to an append helper that only encodes. The helpers do no checking
 * of their own and rely on that order.
 */
#include "Utf16Text.h"

namespace LumekJni {
namespace {

constexpr std::uint16_t Replacement = 0xFFFD;

// Takes code points up to U+10FFFF. Above the BMP, the 20 bits left after subtracting 0x10000 are
// split in two tens: U+1F3A9 leaves 0xF3A9, whose halves 0x3C and 0x3A9 give D83C DFA9.
void AppendUtf16(std::vector<std::uint16_t>& out, std::uint32_t codePoint) {
    if (codePoint < 0x10000) {
        out.push_back(static_cast<std::uint16_t>(codePoint));
        return;
    }
    codePoint -= 0x10000;
    out.push_back(static_cast<std::uint16_t>(0xD800 | (codePoint >> 10)));
    out.push_back(static_cast<std::uint16_t>(0xDC00 | (codePoint & 0x3FF)));
}

// The lead byte takes the top bits and each further byte six more: U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, std::uint32_t codePoint) {
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

bool IsHighSurrogate(std::uint16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(std::uint16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::vector<std::uint16_t> Utf8ToUtf16(std::string_view utf8) {
    std::vector<std::uint16_t> out;
    // Enough for any input, since no sequence yields more units than it has bytes; the four-byte
    // form yields two.
    out.reserve(utf8.size());
    std::size_t at = 0;
    while (at < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[at]);
        if (lead < 0x80) {
            out.push_back(lead);
            ++at;
            continue;
        }
        // The well-formed sequences: the lead byte fixes the length and the
        // range of the second byte, which rules out overlong forms, encoded
        // surrogates and values past U+10FFFF.
        std::size_t length = 0;
        std::uint32_t codePoint = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            codePoint = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            codePoint = lead & 0x0F;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            codePoint = lead & 0x07;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            // A stray continuation byte, C0, C1 or F5 and above can start nothing, so it is
            // replaced alone.
            out.push_back(Replacement);
            ++at;
            continue;
        }
        std::size_t next = at + 1;
        while (next < at + length && next < utf8.size()) {
            const auto byte = static_cast<unsigned char>(utf8[next]);
            // Only the second byte has a narrowed range; after it the limits go back to 80 to BF.
            // E0 80 AF stops here at once, as 80 is below A0, and ends as three replacements
            // because 80 and AF are then read as strays.
            if (byte < low || byte > high) break;
            codePoint = (codePoint << 6) | (byte & 0x3F);
            low = 0x80;
            high = 0xBF;
            ++next;
        }
        if (next == at + length)
            AppendUtf16(out, codePoint);
        else
            out.push_back(Replacement);
        // Resumes at the byte that broke the sequence, not after the expected length, so E2 82
        // followed by "a" gives one U+FFFD and keeps the "a". At least the lead byte is always
        // consumed, so the loop ends.
        at = next;
    }
    return out;
}

std::string Utf16ToUtf8(const std::uint16_t* units, std::size_t count) {
    std::string out;
    // A lower bound only: every unit gives at least one byte, and the string grows for non-ASCII
    // text.
    out.reserve(count);
    for (std::size_t at = 0; at < count; ++at) {
        const std::uint16_t unit = units[at];
        if (IsHighSurrogate(unit) && at + 1 < count && IsLowSurrogate(units[at + 1])) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is U+1F600.
            AppendUtf8(out, 0x10000 + ((static_cast<std::uint32_t>(unit) - 0xD800) << 10) + (units[at + 1] - 0xDC00));
            // Skips the low half, which would otherwise be replaced as a lone surrogate.
            ++at;
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            AppendUtf8(out, Replacement);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

}  // namespace LumekJni
