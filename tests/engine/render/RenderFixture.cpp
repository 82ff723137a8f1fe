/*
 * Builds small scenes for the render tests and turns their pictures into values that can be
 * compared. SetUp makes sure the player has a render device or skips the test. After that a test
 * makes cameras and quads, calls RenderAndRead and looks at single pixels with At, Near and
 * ToRgba. The mesh, texture and material helpers need no fixture object and can be called from
 * anywhere.
 */
#include "RenderFixture.h"

#include <cmath>
#include <cstdlib>

#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/GlError.h"

namespace Lumek::Testing {

std::ostream& operator<<(std::ostream& out, const Rgba& pixel) {
    return out << "(" << pixel.r << ", " << pixel.g << ", " << pixel.b << ", " << pixel.a << ")";
}

bool Near(const Rgba& x, const Rgba& y, int tolerance) {
    return std::abs(x.r - y.r) <= tolerance && std::abs(x.g - y.g) <= tolerance &&
           std::abs(x.b - y.b) <= tolerance && std::abs(x.a - y.a) <= tolerance;
}

Rgba ToRgba(glm::vec4 colour) {
    // Rounded, not cut off: 0.25 * 255 = 63.75 becomes 64. Values outside 0 to 1 are clamped
    // first, so the casts stay within 0 to 255.
    const glm::vec4 scaled = glm::round(glm::clamp(colour, 0.0f, 1.0f) * 255.0f);
    return {static_cast<int>(scaled.r), static_cast<int>(scaled.g), static_cast<int>(scaled.b),
            static_cast<int>(scaled.a)};
}

Rgba At(const Image& picture, int x, int y) {
    // Four bytes per pixel, rows from the top: (20, 32) in a picture 64 wide starts at (32 * 64 +
    // 20) * 4 = 8272. Keep x below the width, since a larger x lands in the next row; at() throws
    // only past the end of the data.
    const std::size_t i = (static_cast<std::size_t>(y) * picture.width + x) * 4;
    return {picture.rgba.at(i), picture.rgba.at(i + 1), picture.rgba.at(i + 2), picture.rgba.at(i + 3)};
}

std::shared_ptr<Mesh> QuadMesh(glm::vec2 low, glm::vec2 high, float z) {
    auto mesh = std::make_shared<Mesh>("Quad");
    mesh->vertices = {{low.x, low.y, z}, {high.x, high.y, z}, {high.x, low.y, z}, {low.x, high.y, z}};
    mesh->uv = {{0, 1}, {1, 0}, {1, 1}, {0, 0}};
    // Both triangles wind so that (c - a) x (b - a) points to -Z, towards the camera. Normals are
    // left empty; a test that needs them calls RecalculateNormals.
    mesh->submeshes = {{0, 2, 1, 0, 1, 3}};
    return mesh;
}

std::shared_ptr<Mesh> SphereMesh(glm::vec3 centre, float radius, int rings, int segments) {
    auto mesh = std::make_shared<Mesh>("Sphere");
    const float pi = 3.14159265f;
    for (int i = 0; i <= rings; ++i) {
        // The last column repeats the positions of the first with u = 1 instead of 0, so the
        // texture does not run backwards across the seam. With the defaults that makes 13 * 25 =
        // 325 vertices.
        for (int j = 0; j <= segments; ++j) {
            const float theta = pi * static_cast<float>(i) / static_cast<float>(rings);
            const float phi = 2 * pi * static_cast<float>(j) / static_cast<float>(segments);
            mesh->vertices.push_back(centre + radius * glm::vec3(std::sin(theta) * std::cos(phi), std::cos(theta),
                                                                 std::sin(theta) * std::sin(phi)));
            mesh->uv.emplace_back(static_cast<float>(j) / segments, static_cast<float>(i) / rings);
        }
    }
    std::vector<std::uint32_t> indices;
    auto index = [&](int i, int j) { return static_cast<std::uint32_t>(i * (segments + 1) + j); };
    auto triangle = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        // Front faces wind so that (c - a) x (b - a) points out of them.
        const glm::vec3 face = glm::cross(mesh->vertices[c] - mesh->vertices[a], mesh->vertices[b] - mesh->vertices[a]);
        // Seen from the centre, a corner of the face lies outwards, so a negative dot product
        // means the face points inwards. Callers can therefore pass corners in either winding.
        if (glm::dot(face, mesh->vertices[a] - centre) < 0) std::swap(b, c);
        indices.insert(indices.end(), {a, b, c});
    };
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < segments; ++j) {
            // All vertices of the first row sit at one pole and those of the last row at the
            // other, so the triangle with two corners there has no area and is left out. The
            // defaults give 24 * 22 = 528 triangles.
            if (i > 0) triangle(index(i, j), index(i + 1, j), index(i, j + 1));
            if (i < rings - 1) triangle(index(i + 1, j), index(i + 1, j + 1), index(i, j + 1));
        }
    }
    mesh->submeshes = {indices};
    // The normals come from the faces, so the submesh has to be set first.
    mesh->RecalculateNormals();
    return mesh;
}

std::shared_ptr<Texture2D> TwoBandTexture(int width, int height, glm::vec4 top, glm::vec4 bottom) {
    Image picture{width, height, {}};
    for (int y = 0; y < height; ++y) {
        // An odd height gives the extra row to the bottom: 5 rows split into 2 and 3.
        const Rgba c = ToRgba(y < height / 2 ? top : bottom);
        for (int x = 0; x < width; ++x) {
            picture.rgba.insert(picture.rgba.end(), {static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                                                     static_cast<std::uint8_t>(c.b), static_cast<std::uint8_t>(c.a)});
        }
    }
    auto texture = std::make_shared<Texture2D>(width, height);
    texture->SetPixels(std::move(picture));
    return texture;
}

std::shared_ptr<Material> ColourMaterial(glm::vec4 colour, const std::string& shader) {
    auto material = std::make_shared<Material>(Shader::Find(shader));
    material->SetColor("_Color", colour);
    return material;
}

void RenderTest::SetUp() {
    try {
        // Asking for the device here makes a machine without a display skip before the test body
        // runs. Other exceptions are not caught and fail the test.
        RenderSystem::Of(player).Device();
    } catch (const Gl::GlNoDisplayError& failure) {
        GTEST_SKIP() << failure.what();
    }
}

Camera& RenderTest::MakeCamera(const std::string& name, glm::vec3 position, int width, int height) {
    auto object = SceneObject::Create(name);
    object->GetTransform().SetLocalPosition(position);
    Camera& camera = object->AddComponent<Camera>();
    // A width of 0 leaves the camera without a target texture, and the height is then ignored.
    if (width > 0) camera.targetTexture = std::make_shared<RenderTexture>(width, height, 24);
    return camera;
}

MeshRenderer& RenderTest::MakeQuad(const std::string& name, glm::vec2 low, glm::vec2 high, float z,
                                   std::shared_ptr<Material> material) {
    auto object = SceneObject::Create(name);
    MeshRenderer& renderer = object->AddComponent<MeshRenderer>();
    // Each quad gets a mesh of its own, so a test can edit the vertices without changing another
    // quad. The object stays at the origin and the corners are its place in the world.
    renderer.sharedMesh = QuadMesh(low, high, z);
    renderer.SetSharedMaterial(std::move(material));
    return renderer;
}

Image RenderTest::Read(RenderTexture& target) {
    // The previously active texture is put back after reading, so a test's own choice of active
    // texture survives the call.
    RenderTexture* previous = RenderTexture::active();
    RenderTexture::SetActive(&target);
    Texture2D picture(target.width(), target.height());
    picture.ReadPixels(0, 0, target.width(), target.height(), 0, 0);
    RenderTexture::SetActive(previous);
    return picture.Pixels();
}

Image RenderTest::RenderAndRead(Camera& camera) {
    camera.Render();
    return Read(camera.Target());
}

}  // namespace Lumek::Testing
