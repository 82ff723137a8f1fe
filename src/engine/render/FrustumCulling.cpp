/*
 * Tests the corners of a box against the six clip planes in clip space, over all its placements
 * together.
 */
#include "engine/render/FrustumCulling.h"

namespace Lumek {

bool BoxMayBeVisible(const Bounds& local, std::span<const glm::mat4> toWorld, const glm::mat4& viewProjection) {
    // Bit p set: every corner so far lies outside clip plane p.
    unsigned outsideAll = 0x3f;
    for (const glm::mat4& placement : toWorld) {
        const glm::mat4 toClip = viewProjection * placement;
        for (int corner = 0; corner < 8; ++corner) {
            const glm::vec3 point{corner & 1 ? local.max.x : local.min.x, corner & 2 ? local.max.y : local.min.y,
                                  corner & 4 ? local.max.z : local.min.z};
            const glm::vec4 clip = toClip * glm::vec4(point, 1.0f);
            const unsigned outside = (clip.x < -clip.w) | (clip.x > clip.w) << 1 | (clip.y < -clip.w) << 2 |
                                     (clip.y > clip.w) << 3 | (clip.z < -clip.w) << 4 | (clip.z > clip.w) << 5;
            // Keeps only the planes that this corner is outside of too: 000011 after a corner at
            // 000010 leaves 000010.
            outsideAll &= outside;
            if (!outsideAll) return true;
        }
    }
    // With placements, getting here means that one plane shuts out every corner; with none,
    // nothing was tested and the box counts as visible.
    return toWorld.empty();
}

}  // namespace Lumek
