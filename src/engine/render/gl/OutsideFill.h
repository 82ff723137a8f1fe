#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include <glm/glm.hpp>

#include "engine/render/gl/PixelRect.h"

namespace Lumek::Gl {

// A target whose colour was written only inside `inside` (GL's coordinates,
// rows from the bottom): a read-back gives `rgba` everywhere else, the bytes
// a clear to that colour leaves.
struct OutsideFill {
    PixelRect inside;
    std::array<std::uint8_t, 4> rgba{};
};

// What a read-back of a width x height target copies: the rectangle `fill`
// leaves written, or the whole target; and the RGBA8 bytes that holds.
PixelRect ReadArea(const std::optional<OutsideFill>& fill, int width, int height);
std::size_t RgbaBytes(const PixelRect& area);

// The RGBA8 bytes every driver stores for `colour`: channels of exactly 0
// or 1 only, since drivers may round other values either way.
std::optional<std::array<std::uint8_t, 4>> ExactRgba8(glm::vec4 colour);

// Writes a width x height picture, top row first, into `destination`: the
// pixels of `fill.inside` from `source`, which holds that rectangle alone,
// bottom row first, and `fill.rgba` everywhere else.
void CopyInsideFlipped(const std::uint8_t* source, const OutsideFill& fill, std::uint8_t* destination, int width,
                       int height);
// Writes the picture a read-back of ReadArea(fill, width, height) into
// `source` (bottom row first) gives, top row first: CopyInsideFlipped with
// a fill, the rows turned around without one.
void CopyReadBack(const std::uint8_t* source, const std::optional<OutsideFill>& fill, std::uint8_t* destination,
                  int width, int height);

}  // namespace Lumek::Gl
