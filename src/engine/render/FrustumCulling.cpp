/*
 * Bounds where a box can appear on screen when placed by one or more matrices. One pass over the
 * corners of each placement collects both the view planes that everything lies beyond and the
 * extent after the perspective divide, which CoveredPixels turns into pixels.
 */
#include "engine/render/FrustumCulling.h"

#include <algorithm>
#include <cmath>

namespace Lumek {

namespace {

glm::vec3 Corner(const Bounds& box, int corner) {
    return {corner & 1 ? box.max.x : box.min.x, corner & 2 ? box.max.y : box.min.y,
            corner & 4 ? box.max.z : box.min.z};
}

// Closer to the eye than this, a corner's projection is too large to be worth bounding.
constexpr float NearestW = 1e-4f;

}  // namespace

ProjectedBox::ProjectedBox(const Bounds& local, std::span<const glm::mat4> toWorld, const glm::mat4& viewProjection) {
    _low = glm::vec2(INFINITY);
    _high = glm::vec2(-INFINITY);
    for (const glm::mat4& placement : toWorld) {
        _empty = false;
        const glm::mat4 toClip = viewProjection * placement;
        for (int corner = 0; corner < 8; ++corner) {
            const glm::vec4 clip = toClip * glm::vec4(Corner(local, corner), 1.0f);
            // A bit survives only if every corner lies beyond the same plane: one corner off the
            // left (1) and one off the right (2) leave 0, as the box may span the view. Comparing
            // with w needs no division, so corners behind the eye count too.
            _outsideAll &= (clip.x < -clip.w) | (clip.x > clip.w) << 1 | (clip.y < -clip.w) << 2 |
                           (clip.y > clip.w) << 3 | (clip.z < -clip.w) << 4 | (clip.z > clip.w) << 5;
            if (!(clip.w > NearestW) || !std::isfinite(clip.x) || !std::isfinite(clip.y)) {
                _unbounded = true;
                continue;
            }
            const glm::vec2 ndc = glm::vec2(clip) / clip.w;
            _low = glm::min(_low, ndc);
            _high = glm::max(_high, ndc);
        }
    }
}

std::optional<Gl::PixelRect> ProjectedBox::CoveredPixels(int width, int height) const {
    if (_unbounded) return std::nullopt;
    if (_empty) return Gl::PixelRect{};
    constexpr float Margin = 2.0f;
    const glm::vec2 size(width, height);
    // With width 100, x from -0.5 to 0.5 gives 25 to 75, widened to 23 and 77: x0 is 23 and the
    // width 54.
    const glm::vec2 low = glm::floor((_low * 0.5f + 0.5f) * size - Margin);
    const glm::vec2 high = glm::ceil((_high * 0.5f + 0.5f) * size + Margin);
    // Clamping comes before the cast, since converting a float beyond the range of int is
    // undefined.
    const int x0 = static_cast<int>(std::clamp(low.x, 0.0f, size.x));
    const int y0 = static_cast<int>(std::clamp(low.y, 0.0f, size.y));
    const int x1 = static_cast<int>(std::clamp(high.x, 0.0f, size.x));
    const int y1 = static_cast<int>(std::clamp(high.y, 0.0f, size.y));
    return Gl::PixelRect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

bool BoxMayBeVisible(const Bounds& local, std::span<const glm::mat4> toWorld, const glm::mat4& viewProjection) {
    return ProjectedBox(local, toWorld, viewProjection).MayBeVisible();
}

}  // namespace Lumek
