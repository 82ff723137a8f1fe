#pragma once
#include <cstdint>

namespace Lumek::Gl {

// Copies `height` rows of `width` RGBA pixels from `source` to `destination`
// in the opposite row order. GL keeps images bottom row first; the engine's
// pictures are top row first. The two buffers must not overlap.
void CopyRowsFlipped(const std::uint8_t* source, std::uint8_t* destination, int width, int height);

}  // namespace Lumek::Gl
