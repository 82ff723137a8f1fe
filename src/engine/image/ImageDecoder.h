#pragma once

#include "engine/image/Image.h"

#include <cstdint>
#include <span>

namespace Lumek {

// Decodes a PNG or JPEG picture, told apart by its signature, into 8-bit RGBA.
// Pictures past the limits of ImageLimits.h, unknown formats and malformed or
// truncated data throw ImageError. Bytes after the end of the picture (such as
// the zero fill of decrypted files) are ignored.
Image DecodeImage(std::span<const std::uint8_t> bytes);

// True when the bytes start with a PNG or JPEG signature.
bool LooksLikeImage(std::span<const std::uint8_t> bytes);

} // namespace Lumek
