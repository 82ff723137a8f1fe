#include "engine/render/FrustumCulling.h"

#include <algorithm>
#include <cmath>

namespace Lumek {

namespace {

glm::vec3 Corner(const Bounds& box, int corner) {
    return {corner & 1 ? box.max.x : box.min.x, corner & 2 ? box.max.y : box.min.y,
            corner & 4 ? box.max.z : box.min.z};
}

}  // namespace

bool BoxMayBeVisible(const Bounds& local, std::span<const glm::mat4> toWorld, const glm::mat4& viewProjection) {
    // Bit p set: every corner so far lies outside clip plane p.
    unsigned outsideAll = 0x3f;
    for (const glm::mat4& placement : toWorld) {
        const glm::mat4 toClip = viewProjection * placement;
        for (int corner = 0; corner < 8; ++corner) {
            const glm::vec4 clip = toClip * glm::vec4(Corner(local, corner), 1.0f);
            const unsigned outside = (clip.x < -clip.w) | (clip.x > clip.w) << 1 | (clip.y < -clip.w) << 2 |
                                     (clip.y > clip.w) << 3 | (clip.z < -clip.w) << 4 | (clip.z > clip.w) << 5;
            outsideAll &= outside;
            if (!outsideAll) return true;
        }
    }
    return toWorld.empty();
}

std::optional<Gl::PixelRect> CoveredPixels(const Bounds& local, std::span<const glm::mat4> toWorld,
                                           const glm::mat4& viewProjection, int width, int height) {
    // Closer to the eye than this, a corner's projection is too large to be worth bounding.
    constexpr float NearestW = 1e-4f;
    constexpr float Margin = 2.0f;
    glm::vec2 low(INFINITY);
    glm::vec2 high(-INFINITY);
    for (const glm::mat4& placement : toWorld) {
        const glm::mat4 toClip = viewProjection * placement;
        for (int corner = 0; corner < 8; ++corner) {
            const glm::vec4 clip = toClip * glm::vec4(Corner(local, corner), 1.0f);
            if (!(clip.w > NearestW) || !std::isfinite(clip.x) || !std::isfinite(clip.y)) return std::nullopt;
            const glm::vec2 window = (glm::vec2(clip) / clip.w * 0.5f + 0.5f) * glm::vec2(width, height);
            low = glm::min(low, window);
            high = glm::max(high, window);
        }
    }
    const int x0 = static_cast<int>(std::clamp(std::floor(low.x - Margin), 0.0f, static_cast<float>(width)));
    const int y0 = static_cast<int>(std::clamp(std::floor(low.y - Margin), 0.0f, static_cast<float>(height)));
    const int x1 = static_cast<int>(std::clamp(std::ceil(high.x + Margin), 0.0f, static_cast<float>(width)));
    const int y1 = static_cast<int>(std::clamp(std::ceil(high.y + Margin), 0.0f, static_cast<float>(height)));
    return Gl::PixelRect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

}  // namespace Lumek
