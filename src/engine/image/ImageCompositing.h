#pragma once

#include "engine/image/Image.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace Lumek {

// An 8-bit colour with straight alpha.
struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};

// "#RRGGBB" (opaque) or "#RRGGBBAA", hexadecimal digits in either case;
// nothing for any other text.
std::optional<Rgba> ParseHexColour(std::string_view text);

// Puts the colour under every pixel of a straight-alpha picture ("over"
// compositing), so an opaque colour leaves an opaque picture. The result is
// straight alpha; where both are fully transparent it is (0, 0, 0, 0).
void CompositeOver(Image& picture, Rgba background);

} // namespace Lumek
