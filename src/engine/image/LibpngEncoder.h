#pragma once

#include "engine/image/Image.h"

#include <cstdint>
#include <vector>

namespace Lumek {

// Encodes an RGBA image as a PNG file with libpng at its default compression
// level and filter choice: the reference that PngEncoder is measured against.
// Throws ImageError.
std::vector<std::uint8_t> EncodePngWithLibpng(const Image& image);

} // namespace Lumek
