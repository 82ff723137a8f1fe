/*
 * Checks the two UTF converters against tables of named cases and then against each other over the
 * whole Unicode range. The tables pin exact outputs, above all how many U+FFFD an ill-formed input
 * yields. The round trip covers well-formed text only, since replaced input cannot come back.
 */
#include <gtest/gtest.h>

#include <string>

#include "Utf16Text.h"

namespace {

using LumekJni::Utf16ToUtf8;
using LumekJni::Utf8ToUtf16;

// Copies char16_t into uint16_t: the two have the same width but are distinct types, so the
// converters' vectors cannot be compared with a u16string directly.
std::vector<std::uint16_t> Units(std::u16string_view text) { return {text.begin(), text.end()}; }

// One decoding case; the name becomes the test's suffix, so it must be unique in its table and
// made of letters, digits or underscores.
struct DecodeCase {
    const char* name;
    // A std::string rather than a char pointer, so that a case can hold a NUL in its middle when
    // built with an explicit length.
    std::string utf8;
    std::u16string utf16;
};

class Utf8ToUtf16Test : public testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8ToUtf16Test, Converts) { EXPECT_EQ(Units(GetParam().utf16), Utf8ToUtf16(GetParam().utf8)); }

// Ill-formed input: one U+FFFD per maximal subpart, as browsers and the JDK's
// own decoder do, so the text around a fault survives.
INSTANTIATE_TEST_SUITE_P(Cases, Utf8ToUtf16Test,
    testing::Values(
        DecodeCase{"Ascii", "hair_short", u"hair_short"},
        DecodeCase{"Empty", "", u""},
        DecodeCase{"TwoAndThreeBytes", "h\xC3\xA5r \xE2\x82\xAC", u"h\u00E5r \u20AC"},
        DecodeCase{"OutsideTheBmpBecomesASurrogatePair", "\xF0\x9F\x8E\xA9!", u"\U0001F3A9!"},
        DecodeCase{"LastCodePoint", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        DecodeCase{"EmbeddedNulIsKept", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        DecodeCase{"StrayContinuationByte", "a\x80" "b", u"a\uFFFDb"},
        DecodeCase{"CutOffAtTheEnd", "ab\xF0\x9F\x8E", u"ab\uFFFD"},
        DecodeCase{"CutOffBeforeAscii", "\xE2\x82" "a", u"\uFFFDa"},
        DecodeCase{"OverlongTwoBytes", "\xC0\xAF", u"\uFFFD\uFFFD"},
        DecodeCase{"OverlongNul", "\xC0\x80", u"\uFFFD\uFFFD"},
        DecodeCase{"OverlongThreeBytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        DecodeCase{"EncodedSurrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        DecodeCase{"PastTheLastCodePoint", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        DecodeCase{"BytesNeverInUtf8", "\xFE\xFF", u"\uFFFD\uFFFD"}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

// The opposite direction, with the input first and the expected bytes last.
struct EncodeCase {
    const char* name;
    std::u16string utf16;
    std::string utf8;
};

class Utf16ToUtf8Test : public testing::TestWithParam<EncodeCase> {};

TEST_P(Utf16ToUtf8Test, Converts) {
    const auto units = Units(GetParam().utf16);
    EXPECT_EQ(GetParam().utf8, Utf16ToUtf8(units.data(), units.size()));
}

// Some literals are split in two because a hex escape takes every hex digit that follows: \xD83D
// and "b" written as one would read the b as part of the number. The swapped pair gives two
// replacements, as neither half has its partner after it.
INSTANTIATE_TEST_SUITE_P(Cases, Utf16ToUtf8Test,
    testing::Values(
        EncodeCase{"Ascii", u"helmet", "helmet"},
        EncodeCase{"TwoAndThreeBytes", u"n\u00F6 \u20AC", "n\xC3\xB6 \xE2\x82\xAC"},
        EncodeCase{"SurrogatePairBecomesFourBytes", u"\U0001F600", "\xF0\x9F\x98\x80"},
        EncodeCase{"LoneHighSurrogate", std::u16string(u"a\xD83D" u"b"), "a\xEF\xBF\xBD" "b"},
        EncodeCase{"LoneLowSurrogate", std::u16string(u"\xDE00"), "\xEF\xBF\xBD"},
        EncodeCase{"HighSurrogateAtTheEnd", std::u16string(u"a\xD83D"), "a\xEF\xBF\xBD"},
        EncodeCase{"SwappedPair", std::u16string(u"\xDE00\xD83D"), "\xEF\xBF\xBD\xEF\xBF\xBD"}),
    [](const testing::TestParamInfo<EncodeCase>& info) { return info.param.name; });

// Goes through 1,112,064 code points: the 1,114,112 up to U+10FFFF less the 2,048 surrogates.
TEST(Utf16TextTest, EveryCodePointRoundTrips) {
    for (std::uint32_t codePoint = 0; codePoint <= 0x10FFFF; ++codePoint) {
        // A lone surrogate is turned into U+FFFD and so could not round-trip.
        if (codePoint >= 0xD800 && codePoint <= 0xDFFF) continue;
        std::vector<std::uint16_t> units;
        if (codePoint < 0x10000) {
            units = {static_cast<std::uint16_t>(codePoint)};
        } else {
            // The pair is worked out here with plain arithmetic, so the encoder under test does
            // not supply its own expected value.
            units = {static_cast<std::uint16_t>(0xD800 + ((codePoint - 0x10000) >> 10)),
                     static_cast<std::uint16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF))};
        }
        const std::string utf8 = Utf16ToUtf8(units.data(), units.size());
        // ASSERT stops at the first mismatch, which keeps a broken converter from printing a
        // failure for every code point.
        ASSERT_EQ(units, Utf8ToUtf16(utf8)) << "U+" << std::hex << codePoint;
    }
}

}  // namespace
