#pragma once

#include "engine/image/Image.h"

#include <cstdint>
#include <span>

namespace Lumek {

// True when the bytes start with a JPEG start-of-image marker.
bool IsJpeg(std::span<const std::uint8_t> bytes);

// Decodes a baseline or progressive JPEG to RGBA with opaque alpha. Any
// decoder warning (truncated or corrupt data) is an error. Throws ImageError.
Image DecodeJpeg(std::span<const std::uint8_t> bytes);

} // namespace Lumek
