#pragma once
#include <glm/glm.hpp>

#include <span>

#include "engine/render/Bounds.h"

namespace Lumek {

// Whether any part of the box `local`, placed in the world by any of
// `toWorld` (one matrix for a static mesh; a skinned mesh's bone palette, whose
// vertices are blends of these placements), may show through `viewProjection`.
// Conservative: false only when every corner lies outside one clip plane.
bool BoxMayBeVisible(const Bounds& local, std::span<const glm::mat4> toWorld, const glm::mat4& viewProjection);

}  // namespace Lumek
