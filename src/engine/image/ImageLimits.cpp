/*
 * Refuses pictures whose size is zero, too large or out of step with their pixel buffer by
 * throwing ImageError. The buffer check runs the size check first, so the byte count it expects is
 * worked out from bounded dimensions.
 */
#include "engine/image/ImageLimits.h"

#include "engine/image/ImageError.h"

#include <string>

namespace Lumek {

namespace {

std::string SizeText(std::uint64_t width, std::uint64_t height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

} // namespace

void CheckImageSize(std::string_view format, std::uint64_t width, std::uint64_t height)
{
    const std::string prefix = std::string(format) + ": image dimensions " + SizeText(width, height);
    if (width == 0 || height == 0)
        throw ImageError(prefix + " are empty");
    if (width > MaxImageDimension || height > MaxImageDimension)
        throw ImageError(prefix + " exceed the limit of " + std::to_string(MaxImageDimension));
    // Both sides are at most 16384 here, so the product cannot overflow. The check is still
    // needed: 16384 x 16384 is 268435456 pixels, four times the limit of 67108864.
    if (width * height > MaxImagePixels)
        throw ImageError(prefix + " exceed the limit of " + std::to_string(MaxImagePixels) + " pixels");
}

void CheckEncodable(std::string_view format, const Image& image)
{
    // Must come before the casts below: as an unsigned 64-bit value -1 becomes
    // 18446744073709551615, and the message would show that instead of the real size.
    if (image.width < 0 || image.height < 0)
        throw ImageError(std::string(format) + ": negative image dimensions " + std::to_string(image.width) + "x"
                         + std::to_string(image.height));
    CheckImageSize(format, static_cast<std::uint64_t>(image.width), static_cast<std::uint64_t>(image.height));
    const std::uint64_t expected = static_cast<std::uint64_t>(image.width) * static_cast<std::uint64_t>(image.height) * 4;
    if (image.rgba.size() != expected)
        throw ImageError(std::string(format) + ": pixel buffer holds " + std::to_string(image.rgba.size())
                         + " bytes, a " + SizeText(image.width, image.height) + " RGBA image needs "
                         + std::to_string(expected));
}

} // namespace Lumek
