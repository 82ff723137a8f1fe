#pragma once
#include <glm/glm.hpp>

#include <optional>
#include <span>

#include "engine/render/Bounds.h"
#include "engine/render/gl/PixelRect.h"

namespace Lumek {

// The box `local` placed in the world by each of `toWorld` (one matrix for a
// static mesh; a skinned mesh's bone palette, whose vertices are blends of
// these placements) and seen through `viewProjection`: its corners are
// projected once, for culling and for the pixels it can reach.
class ProjectedBox {
public:
    ProjectedBox(const Bounds& local, std::span<const glm::mat4> toWorld, const glm::mat4& viewProjection);

    // Whether any part of the placed box may show. Conservative: false only
    // when every corner lies outside one clip plane.
    bool MayBeVisible() const { return _outsideAll == 0 || _empty; }
    // The pixels of a `width` x `height` target that triangles with their
    // vertices in the box can cover, each vertex placed by a blend of the
    // placements with weights that are not negative: they lie inside the
    // convex hull of the placed corners, and so on screen inside the
    // rectangle around the projected corners (widened by two pixels for
    // rounding), clamped to the target. Null when a corner is not in front of
    // the eye, where the projection has no bounds.
    std::optional<Gl::PixelRect> CoveredPixels(int width, int height) const;

private:
    unsigned _outsideAll = 0x3f;  // bit p: every corner lies outside clip plane p
    bool _empty = true;           // no placements
    bool _unbounded = false;      // a corner is not in front of the eye
    glm::vec2 _low{0.0f};         // the projected corners' extent, -1 to 1 across the view
    glm::vec2 _high{0.0f};
};

// ProjectedBox(local, toWorld, viewProjection).MayBeVisible().
bool BoxMayBeVisible(const Bounds& local, std::span<const glm::mat4> toWorld, const glm::mat4& viewProjection);

}  // namespace Lumek
