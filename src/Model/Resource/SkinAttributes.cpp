/*
 * Turns a skin palette id, given as text, into the skin, shadow and light colours of one palette
 * entry. Find parses the id, checks it against the palette and takes the texts at that index from
 * three parallel tables; the constructor then parses each into a colour. A text that is no number,
 * a number beyond 32 bits and an index outside the palette each raise their own exception type.
 */
#include "Model/Resource/SkinAttributes.h"

#include <charconv>
#include <cstdint>
#include <string>

#include "engine/core/Exceptions.h"
#include "engine/core/Format.h"

namespace LumekAvatar::Model::Resource {

// Skin colours run from light to dark; the darker entries get lighter shadow
// and light colours.
const std::array<std::string_view, SkinAttributes::PaletteSize> SkinAttributes::SkinColors = {
    "#ECDBD2", "#E9D7CE", "#E8D4C9", "#E0D0C7", "#DDCABF", "#D9C7BD", "#CCBBB0",
    "#C5B0A3", "#AD988A", "#A8968A", "#A48C79", "#A18974", "#99826E", "#967C64",
    "#91765E", "#89725C", "#846C56", "#76604E", "#6C5848", "#634E3F", "#5E4A3E",
};
// One index reads all three tables, so entries must be added, moved or removed in all of them
// together: index 7 gives skin #C5B0A3, shadow #542B23 and light #9C9C9C.
const std::array<std::string_view, SkinAttributes::PaletteSize> SkinAttributes::ShadowColors = {
    "#1F1316", "#1F1316", "#1F1316", "#2E1414", "#30151A", "#331211", "#542F24",
    "#542B23", "#9F6E6B", "#985A45", "#9F6E6B", "#9F6E6B", "#9F6662", "#9F6E6B",
    "#A46F6B", "#9F6E6B", "#9F6E6B", "#D9A4A0", "#DDA3A0", "#FDCCC9", "#F1D9D9",
};
const std::array<std::string_view, SkinAttributes::PaletteSize> SkinAttributes::LightColors = {
    "#606060", "#606060", "#606060", "#606060", "#606060", "#606060", "#5B5B5B",
    "#9C9C9C", "#A6A6A6", "#CFCFCF", "#D9D9D9", "#D9D9D9", "#FFFFFF", "#FFFFFF",
    "#FFFFFF", "#FFFFFF", "#FFFFFF", "#FFFFFF", "#FFFFFF", "#FFFFFF", "#FFFFFF",
};

namespace {

// The range covers tab, line feed, vertical tab, form feed and carriage return, whatever the
// locale.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A 32-bit signed decimal integer with optional blanks around it and an
// optional sign. A malformed text is a format error even when its digits
// would also overflow.
std::int32_t ParsePaletteId(std::string_view id) {
    // A copy is trimmed so that the error messages can quote the id as it was given.
    std::string_view text = id;
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    bool negative = false;
    // At most one sign is taken: "+-5" leaves "-5", which the digit check below rejects, as it
    // does "- 5".
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // The empty test catches an empty or blank id and a lone sign.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        throw Lumek::FormatException(Lumek::Format("The skin palette id \"{0}\" is not a whole number.", id));
    // Leading zeros do not count; beyond ten significant digits the value is out of range anyway.
    const std::size_t significant = text.find_first_not_of('0');
    // "007" becomes "7"; a text of zeros only has no significant digit and becomes "0".
    text = significant == std::string_view::npos ? std::string_view("0") : text.substr(significant);
    std::int64_t magnitude = 0;
    // Ten digits reach at most 9999999999, which fits 64 bits, so this call cannot fail. A longer
    // text leaves the magnitude at 0 and is refused by its length below.
    if (text.size() <= 10) std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // The sign is applied in 64 bits because the magnitude of -2147483648 does not fit a 32-bit
    // integer.
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (text.size() > 10 || value < INT32_MIN || value > INT32_MAX)
        throw Lumek::OverflowException(Lumek::Format("The skin palette id \"{0}\" is outside the 32-bit range.", id));
    return static_cast<std::int32_t>(value);
}

// Reads the two hex digits at `at`, in either case. The caller must have made sure that both
// characters exist.
std::uint8_t HexPair(std::string_view text, std::size_t at) {
    std::uint8_t value = 0;
    const char* first = text.data() + at;
    const auto [end, error] = std::from_chars(first, first + 2, value, 16);
    // Parsing stops at the first character that is no hex digit, so "1G" gives a value without an
    // error; only the end position shows that a digit was missing.
    if (error != std::errc() || end != first + 2)
        throw Lumek::FormatException(Lumek::Format("\"{0}\" is not a colour of the form #RRGGBB.", text));
    return value;
}

glm::vec4 ParseHtmlColor(std::string_view text) {
    if (text.size() != 7 || text.front() != '#')
        throw Lumek::FormatException(Lumek::Format("\"{0}\" is not a colour of the form #RRGGBB.", text));
    // Each pair is scaled from 0..255 to 0..1, so the 1F in "#1F1316" becomes 31 / 255, about
    // 0.12. Alpha is always 1.
    return glm::vec4(HexPair(text, 1) / 255.0f, HexPair(text, 3) / 255.0f, HexPair(text, 5) / 255.0f, 1.0f);
}

}  // namespace

SkinAttributes::SkinAttributes(std::string_view skinColor, std::string_view shadowColor, std::string_view lightColor)
    : _skin(ParseHtmlColor(skinColor)), _shadow(ParseHtmlColor(shadowColor)), _light(ParseHtmlColor(lightColor)) {}

std::shared_ptr<SkinAttributes> SkinAttributes::Find(std::string_view id) {
    const std::int32_t index = ParsePaletteId(id);
    // A negative id such as "-1" parses well and is stopped here, before it can index the tables.
    if (index < 0 || index >= PaletteSize)
        throw Lumek::IndexOutOfRangeException(
            Lumek::Format("The skin palette id {0} is outside the palette (0 to {1}).", index, PaletteSize - 1));
    return std::shared_ptr<SkinAttributes>(
        new SkinAttributes(SkinColors[index], ShadowColors[index], LightColors[index]));
}

}  // namespace LumekAvatar::Model::Resource
