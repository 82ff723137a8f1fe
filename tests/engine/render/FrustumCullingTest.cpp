/*
 * Checks BoxMayBeVisible against a table of box placements, with one fixed view-projection matrix
 * for the whole table. A true result only means that the box may be in view, so the table also
 * holds cases where the answer leans towards drawing.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <vector>

#include "engine/render/FrustumCulling.h"
#include "engine/render/gl/Projection.h"

namespace Lumek {
namespace {

// A camera at the origin looking along +Z with a 30-degree view, 0.5 to 100.
const glm::mat4 ViewProjection = Gl::PerspectiveLeftHanded(30.0f, 1.0f, 0.5f, 100.0f);
const Bounds UnitBox{glm::vec3(-0.5f), glm::vec3(0.5f)};

glm::mat4 At(glm::vec3 position) { return glm::translate(glm::mat4(1.0f), position); }

// At depth 10 the view reaches 10 * tan(15 degrees), about 2.68, to each side, so the unit box at
// x = 3, which starts at 2.5, pokes in. Boxes at x = 100 and x = -100 miss on opposite sides; no
// single side rules out both, so the answer stays true.
TEST(FrustumCulling, BoxesAgainstTheView) {
    const struct {
        const char* name;
        std::vector<glm::mat4> placements;
        bool visible;
    } cases[] = {
        {"in front", {At({0, 0, 10})}, true},
        {"behind", {At({0, 0, -10})}, false},
        {"far to the side", {At({100, 0, 10})}, false},
        {"above", {At({0, 50, 10})}, false},
        {"past the far plane", {At({0, 0, 200})}, false},
        {"straddling the near plane", {At({0, 0, 0.5f})}, true},
        {"poking in at the edge", {At({3.0f, 0, 10})}, true},
        // A skinned mesh: one bone's placement in view is enough.
        {"one bone in view", {At({100, 0, 10}), At({0, 0, -10}), At({0, 1, 10})}, true},
        {"bones out of view on different sides", {At({100, 0, 10}), At({-100, 0, 10})}, true},
        {"every bone behind", {At({0, 0, -10}), At({5, 0, -20})}, false},
        {"no placement", {}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BoxMayBeVisible(UnitBox, c.placements, ViewProjection), c.visible) << c.name;
}

}  // namespace
}  // namespace Lumek
