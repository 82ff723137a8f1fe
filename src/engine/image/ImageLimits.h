#pragma once

#include "engine/image/Image.h"

#include <cstdint>
#include <string_view>

namespace Lumek {

// Bounds on the pictures the player reads and writes. Checked on the header
// alone, before any pixel memory is allocated, so a hostile file costs at most
// MaxImagePixels * 4 bytes.
inline constexpr std::uint32_t MaxImageDimension = 16384;
inline constexpr std::uint64_t MaxImagePixels = 64ull * 1024 * 1024;

// Throws ImageError ("<format>: ...") when width or height is zero or past the limits.
void CheckImageSize(std::string_view format, std::uint64_t width, std::uint64_t height);

// Throws ImageError when the image cannot be encoded: its size is out of bounds
// or its pixel buffer does not hold exactly width * height * 4 bytes.
void CheckEncodable(std::string_view format, const Image& image);

} // namespace Lumek
