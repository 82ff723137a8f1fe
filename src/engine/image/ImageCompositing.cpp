/*
 * Parses hexadecimal colours and blends a picture over a background colour in place, using integer
 * arithmetic only.
 */
#include "engine/image/ImageCompositing.h"

#include <cctype>

namespace Lumek {

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    const int lower = std::tolower(static_cast<unsigned char>(c));
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

} // namespace

std::optional<Rgba> ParseHexColour(std::string_view text)
{
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#')
        return std::nullopt;
    std::uint8_t channels[4] = {0, 0, 0, 255};
    // Seven characters give three rounds and leave alpha at 255; nine give a fourth that sets it.
    for (std::size_t i = 0; 1 + 2 * i < text.size(); ++i) {
        const int high = HexDigit(text[1 + 2 * i]), low = HexDigit(text[2 + 2 * i]);
        if (high < 0 || low < 0)
            return std::nullopt;
        channels[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return Rgba{channels[0], channels[1], channels[2], channels[3]};
}

void CompositeOver(Image& picture, Rgba background)
{
    const std::uint32_t backAlpha = background.a;
    const std::uint32_t back[3] = {background.r, background.g, background.b};
    std::uint8_t* pixel = picture.rgba.data();
    // Rounds down to whole pixels, so the pointer meets the end exactly even if stray bytes
    // follow.
    const std::uint8_t* end = pixel + picture.rgba.size() / 4 * 4;
    for (; pixel != end; pixel += 4) {
        const std::uint32_t alpha = pixel[3];
        if (alpha == 255)
            continue;
        // Alpha and colour times alpha, both scaled by 255 * 255.
        const std::uint32_t backWeight = backAlpha * (255 - alpha);
        // Alpha 128 over an opaque background gives 32640 + 32385 = 65025, which is 255 after
        // scaling back; a channel of 255 over 0 becomes 128. The largest sums, about 16.6 million,
        // fit 32 bits.
        const std::uint32_t outAlpha = alpha * 255 + backWeight;
        if (outAlpha == 0) {
            pixel[0] = pixel[1] = pixel[2] = pixel[3] = 0;
            continue;
        }
        for (int c = 0; c < 3; ++c)
            pixel[c] = static_cast<std::uint8_t>((pixel[c] * alpha * 255 + back[c] * backWeight + outAlpha / 2) / outAlpha);
        pixel[3] = static_cast<std::uint8_t>((outAlpha + 127) / 255);
    }
}

} // namespace Lumek
