#pragma once
#include <glm/glm.hpp>

#include <optional>
#include <span>

#include "engine/render/Bounds.h"
#include "engine/render/gl/PixelRect.h"

namespace Lumek {

// Whether any part of the box `local`, placed in the world by any of
// `toWorld` (one matrix for a static mesh; a skinned mesh's bone palette, whose
// vertices are blends of these placements), may show through `viewProjection`.
// Conservative: false only when every corner lies outside one clip plane.
bool BoxMayBeVisible(const Bounds& local, std::span<const glm::mat4> toWorld, const glm::mat4& viewProjection);

// The pixels of a `width` x `height` target that triangles with their
// vertices in the box `local` can cover, each vertex placed by a blend of
// `toWorld` with weights that are not negative: they lie inside the convex
// hull of the placed corners, and so on screen inside the rectangle around
// the projected corners (widened by two pixels for rounding), clamped to the
// target. Null when a corner is not in front of the eye, where the
// projection has no bounds.
std::optional<Gl::PixelRect> CoveredPixels(const Bounds& local, std::span<const glm::mat4> toWorld,
                                           const glm::mat4& viewProjection, int width, int height);

}  // namespace Lumek
