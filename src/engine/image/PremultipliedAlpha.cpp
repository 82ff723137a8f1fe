#include "engine/image/PremultipliedAlpha.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Lumek {

namespace {

void UnpremultiplyPixel(std::uint8_t* pixel)
{
    const int alpha = pixel[3];
    if (alpha == 255)
        return;
    for (int c = 0; c < 3; ++c)
        pixel[c] = alpha == 0 ? 0 : static_cast<std::uint8_t>(std::min(255, (pixel[c] * 255 + alpha / 2) / alpha));
}

// The alpha bytes of two pixels loaded as one 64-bit word, in this machine's byte order.
std::uint64_t AlphaBytesOfTwoPixels()
{
    const std::uint8_t pattern[8] = {0, 0, 0, 255, 0, 0, 0, 255};
    std::uint64_t mask = 0;
    std::memcpy(&mask, pattern, sizeof mask);
    return mask;
}

} // namespace

void Unpremultiply(Image& picture)
{
    static const std::uint64_t alphaBytes = AlphaBytesOfTwoPixels();
    std::uint8_t* pixels = picture.rgba.data();
    const std::size_t count = picture.rgba.size() / 4;
    std::size_t at = 0;
    // Most of a frame is runs of transparent black around the avatar and of
    // opaque pixels on it, which stay as they are: eight pixels at a time
    // are passed over when all of them are one or the other of those.
    constexpr std::size_t Block = 8;
    for (; at + Block <= count; at += Block) {
        std::uint64_t words[Block / 2];
        std::memcpy(words, pixels + at * 4, sizeof words);
        std::uint64_t any = 0;
        std::uint64_t all = ~std::uint64_t{0};
        for (const std::uint64_t word : words) {
            any |= word;
            all &= word;
        }
        if (any == 0 || (all & alphaBytes) == alphaBytes)
            continue;
        for (std::size_t pixel = at; pixel < at + Block; ++pixel)
            UnpremultiplyPixel(pixels + pixel * 4);
    }
    for (; at < count; ++at)
        UnpremultiplyPixel(pixels + at * 4);
}

} // namespace Lumek
