/*
 * Chooses the PNG or JPEG decoder by the data's own signature, not by a file name, and throws for
 * anything else.
 */
#include "engine/image/ImageDecoder.h"

#include "engine/image/ImageError.h"
#include "engine/image/JpegDecoder.h"
#include "engine/image/PngDecoder.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace Lumek {

namespace {

// Lists at most eight bytes, each after a space: 0x47 0x49 gives " 47 49". The buffer fits the
// space, two digits and the terminator.
std::string FirstBytesText(std::span<const std::uint8_t> bytes)
{
    std::string text;
    for (std::uint8_t byte : bytes.first(std::min<std::size_t>(bytes.size(), 8))) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02x", byte);
        text += hex;
    }
    return text;
}

} // namespace

Image DecodeImage(std::span<const std::uint8_t> bytes)
{
    if (IsPng(bytes))
        return DecodePng(bytes);
    if (IsJpeg(bytes))
        return DecodeJpeg(bytes);
    if (bytes.empty())
        throw ImageError("Image: no data to decode");
    throw ImageError("Image: data is neither PNG nor JPEG (first bytes" + FirstBytesText(bytes) + ")");
}

bool LooksLikeImage(std::span<const std::uint8_t> bytes)
{
    return IsPng(bytes) || IsJpeg(bytes);
}

} // namespace Lumek
