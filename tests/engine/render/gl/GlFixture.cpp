/*
 * Sets up the GL that the engine's render tests share and gives them small tools for making meshes
 * and looking at pixels. The first SetUp builds a single Environment through Shared(), and later
 * tests reuse it, so GL state left by one test can reach the next. When there is no display the
 * device and shaders stay null and SetUp skips, which is why the accessors may be used only from a
 * test that was not skipped. Pictures travel from a render target through ReadBack into plain
 * bytes, which At, Near and SavePicture then work on.
 */
#include "GlFixture.h"

#include <glm/gtc/constants.hpp>

#include <cstddef>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/image/PngEncoder.h"
#include "engine/render/gl/GlError.h"

namespace Lumek::Gl::Testing {

namespace {

// Member order matters. The destructor body makes the context current first, then the members go
// in reverse order: shaders, device and last this reference to the context.
struct Environment {
    std::string unavailable;  // why there is no context, when there is none
    std::shared_ptr<GlContext> context;
    std::unique_ptr<GlDevice> device;
    std::unique_ptr<GlShaderLibrary> shaders;

    Environment() {
        try {
            // Only a missing display turns into a skip. Another exception leaves the constructor,
            // so the test fails, and the next call to Shared() tries again.
            context = GlContext::Create();
        } catch (const GlNoDisplayError& error) {
            unavailable = error.what();
            return;
        }
        device = std::make_unique<GlDevice>(context);
        shaders = std::make_unique<GlShaderLibrary>();
    }
    ~Environment() {
        if (context) context->MakeCurrent();
    }
};

Environment& Shared() {
    // Built on the first call, which comes from a test's SetUp, and destroyed at program exit.
    static Environment environment;
    return environment;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Rgba& pixel) {
    return out << "(" << pixel.r << ", " << pixel.g << ", " << pixel.b << ", " << pixel.a << ")";
}

// The channels are ints, so a difference cannot wrap around as it would in bytes. The tolerance is
// inclusive.
bool Near(const Rgba& x, const Rgba& y, int tolerance) {
    return std::abs(x.r - y.r) <= tolerance && std::abs(x.g - y.g) <= tolerance &&
           std::abs(x.b - y.b) <= tolerance && std::abs(x.a - y.a) <= tolerance;
}

Rgba Picture::At(int x, int y) const {
    // Rows follow each other without padding, four bytes a pixel: in a picture 7 wide, (3, 2)
    // starts at byte (2 * 7 + 3) * 4 = 68. x and y must lie inside the picture.
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

Picture ReadBack(GlRenderTarget& target) {
    Picture picture;
    picture.width = target.Width();
    picture.height = target.Height();
    picture.rgba.resize(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 4);
    target.ReadPixels(picture.rgba.data());
    return picture;
}

std::string SavePicture(const Image& picture, const std::string& name) {
    const std::filesystem::path folder = std::filesystem::path(LUMEK_BINARY_DIR) / "test-output" / "engine-gl";
    // An ofstream does not create folders, so they must exist before the write.
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / (name + ".png");
    const std::vector<std::uint8_t> png = PngEncoder().Encode(picture);
    // The temporary stream closes at the end of this statement, so the file is complete when a
    // caller copies it from the returned path.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                static_cast<std::streamsize>(png.size()));
    return path.string();
}

MeshData Rectangle(glm::vec2 low, glm::vec2 high, float z) {
    MeshData mesh;
    // Corners go lower left, lower right, upper right, upper left. Triangle 0, 1, 2 is thus the
    // lower right half and 0, 2, 3 the upper left.
    mesh.positions = {{low.x, low.y, z}, {high.x, low.y, z}, {high.x, high.y, z}, {low.x, high.y, z}};
    mesh.normals.assign(4, glm::vec3(0.0f, 0.0f, -1.0f));
    mesh.uvs = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
    mesh.submeshIndices = {{0, 1, 2, 0, 2, 3}};
    return mesh;
}

MeshData Sphere(int rings, int segments) {
    MeshData mesh;
    // Both loops include their end, so the seam column is stored twice, with u = 0 and u = 1.
    // Sphere(32, 64) has 33 * 65 = 2145 vertices. Both counts must be above zero, as they are
    // divisors.
    for (int ring = 0; ring <= rings; ++ring) {
        const float polar = glm::pi<float>() * static_cast<float>(ring) / static_cast<float>(rings);
        for (int segment = 0; segment <= segments; ++segment) {
            const float azimuth = glm::two_pi<float>() * static_cast<float>(segment) / static_cast<float>(segments);
            const glm::vec3 point(std::sin(polar) * std::cos(azimuth), std::cos(polar),
                                  std::sin(polar) * std::sin(azimuth));
            mesh.positions.push_back(point);
            mesh.normals.push_back(point);
            mesh.uvs.emplace_back(static_cast<float>(segment) / segments, static_cast<float>(ring) / rings);
        }
    }
    std::vector<std::uint32_t>& indices = mesh.submeshIndices.emplace_back();
    auto add = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const glm::vec3 pa = mesh.positions[a], pb = mesh.positions[b], pc = mesh.positions[c];
        const glm::vec3 face = glm::cross(pb - pa, pc - pa);
        // The limit is on the squared length. At the lower pole sin(pi) in floats is not quite
        // zero, so a test for exactly zero could let slivers through.
        if (glm::dot(face, face) < 1e-12f) return;  // a sliver at a pole
        // Left-handed: a front face (a, b, c) has cross(b - a, c - a) pointing
        // away from whoever sees it counter-clockwise, so inward here.
        if (glm::dot(face, pa + pb + pc) < 0.0f) {
            indices.insert(indices.end(), {a, b, c});
        } else {
            indices.insert(indices.end(), {a, c, b});
        }
    };
    const auto row = static_cast<std::uint32_t>(segments + 1);
    for (std::uint32_t ring = 0; ring < static_cast<std::uint32_t>(rings); ++ring) {
        for (std::uint32_t segment = 0; segment < static_cast<std::uint32_t>(segments); ++segment) {
            // Each ring holds segments + 1 vertices, so adding row gives the vertex straight
            // below. The two triangles may be listed in either winding, since add puts them right.
            const std::uint32_t corner = ring * row + segment;
            add(corner, corner + 1, corner + row);
            add(corner + 1, corner + row + 1, corner + row);
        }
    }
    return mesh;
}

void GlFixture::SetUp() {
    Environment& environment = Shared();
    // The skip returns from SetUp and gtest then leaves out the test body, so the null device and
    // shaders are not reached.
    if (!environment.context) GTEST_SKIP() << "No GL here: " << environment.unavailable;
    environment.context->MakeCurrent();
}

GlContext& GlFixture::Context() { return *Shared().context; }
GlDevice& GlFixture::Device() { return *Shared().device; }
const GlShaderLibrary& GlFixture::Shaders() { return *Shared().shaders; }

}  // namespace Lumek::Gl::Testing
