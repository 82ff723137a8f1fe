#pragma once

#include "engine/image/Image.h"

#include <cstdint>
#include <span>

namespace Lumek {

// True when the bytes start with the PNG signature.
bool IsPng(std::span<const std::uint8_t> bytes);

// Decodes a PNG of any colour type and bit depth to 8-bit RGBA (transparency
// chunks applied, gamma left as stored). Throws ImageError.
Image DecodePng(std::span<const std::uint8_t> bytes);

} // namespace Lumek
