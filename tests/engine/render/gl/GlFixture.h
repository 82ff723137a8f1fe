#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/image/Image.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/GlDevice.h"
#include "engine/render/gl/GlRenderTarget.h"
#include "engine/render/gl/GlShaderLibrary.h"
#include "engine/render/gl/MeshData.h"

namespace Lumek::Gl::Testing {

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Rgba& pixel);

// Each channel within `tolerance` of the other's.
bool Near(const Rgba& x, const Rgba& y, int tolerance);

// A read-back of a render target, top row first.
struct Picture : Image {
    Rgba At(int x, int y) const;
    // The number of pixels for which `test` holds.
    template <class Test>
    int Count(Test test) const {
        int count = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) count += test(At(x, y)) ? 1 : 0;
        return count;
    }
};
Picture ReadBack(GlRenderTarget& target);

// Writes the picture to <build>/test-output/engine-gl/<name>.png, for a
// person to look at, and returns the path.
std::string SavePicture(const Image& picture, const std::string& name);

// A rectangle at depth z from `low` to `high` (x right, y up), wound
// counter-clockwise as seen from a camera looking along +Z, with glTF UVs:
// (0, 0) at the top left.
MeshData Rectangle(glm::vec2 low, glm::vec2 high, float z);
// A sphere of radius 1 around the origin with outward normals and front
// faces outside.
MeshData Sphere(int rings, int segments);

// One GL context, device and shader library for the whole test program,
// made current before every test. Tests skip when the machine has no EGL
// display at all.
class GlFixture : public ::testing::Test {
protected:
    void SetUp() override;

    GlContext& Context();
    GlDevice& Device();
    const GlShaderLibrary& Shaders();
    const GlShaderProgram* Unlit() { return &Shaders().Get(GlShaderLibrary::UnlitTexture); }
    const GlShaderProgram* Skin() { return &Shaders().Get(GlShaderLibrary::UnlitSkin); }
};

}  // namespace Lumek::Gl::Testing
