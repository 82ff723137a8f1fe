#pragma once

#include "engine/image/Image.h"

#include <cstdint>
#include <vector>

namespace Lumek {

// Encodes the colour of an RGBA image as a baseline JPEG file at quality 1 to
// 100, without chroma subsampling (4:4:4) so that small textures keep sharp
// colour edges. Alpha is dropped. Throws ImageError.
std::vector<std::uint8_t> EncodeJpeg(const Image& image, int quality);

} // namespace Lumek
