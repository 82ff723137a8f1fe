#pragma once
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include <memory>
#include <ostream>
#include <string>

#include "engine/core/Player.h"
#include "engine/image/Image.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/SceneObject.h"

namespace Lumek::Testing {

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Rgba& pixel);
// Each channel within `tolerance`.
bool Near(const Rgba& x, const Rgba& y, int tolerance = 2);
Rgba ToRgba(glm::vec4 colour);

// The pixel at (x, y) of a picture, counted from its top-left corner.
Rgba At(const Image& picture, int x, int y);

inline const glm::vec4 Red{1, 0, 0, 1};
inline const glm::vec4 Green{0, 1, 0, 1};
inline const glm::vec4 Blue{0, 0, 1, 1};
inline const glm::vec4 Black{0, 0, 0, 1};

// A rectangle from `low` to `high` (x right, y up) at depth z, facing a
// camera that looks along +Z. Its vertices are in the order bottom-left,
// top-right, bottom-right, top-left, with glTF UVs (0, 0 at the top left).
std::shared_ptr<Mesh> QuadMesh(glm::vec2 low, glm::vec2 high, float z);
// A ball with outward normals and its front faces outside.
std::shared_ptr<Mesh> SphereMesh(glm::vec3 centre, float radius, int rings = 12, int segments = 24);
// A picture of `width` x `height` with its top half `top` and the rest `bottom`.
std::shared_ptr<Texture2D> TwoBandTexture(int width, int height, glm::vec4 top, glm::vec4 bottom);
std::shared_ptr<Material> ColourMaterial(glm::vec4 colour, const std::string& shader = "Unlit/Texture");

// A fresh player per test with its GL device. Tests skip when the machine
// has no EGL display at all.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override;

    // A camera object at `position` looking along +Z into a new target of
    // that size (no target: the screen).
    Camera& MakeCamera(const std::string& name, glm::vec3 position, int width = 64, int height = 64);
    MeshRenderer& MakeQuad(const std::string& name, glm::vec2 low, glm::vec2 high, float z,
                           std::shared_ptr<Material> material);
    // What `target` holds, read back through the active render texture.
    Image Read(RenderTexture& target);
    // Renders `camera` and reads its target.
    Image RenderAndRead(Camera& camera);

    Player player;
};

}  // namespace Lumek::Testing
