/*
 * Renders two textured or plain spheres with a built-in shader and compares the result with a
 * stored PNG. Each look name picks the shader and texture in Render, and also names both the saved
 * picture and the expected one. The test saves its render first, then either refreshes the
 * expected file from it or decodes that file and counts the pixels that differ. The allowance is
 * twofold: a small difference per channel, and a small share of pixels beyond it.
 */
#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "GlFixture.h"
#include "engine/image/PngDecoder.h"
#include "engine/render/gl/GlMesh.h"
#include "engine/render/gl/GlTexture.h"
#include "engine/render/gl/Projection.h"

namespace Lumek::Gl::Testing {
namespace {

// Takes 0xRRGGBB and gives channels from 0 to 1 with full alpha: 0xF2C7A5 has red 0xF2 = 242, so
// 242 / 255 = 0.949.
glm::vec4 Hex(std::uint32_t rgb) {
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, 1.0f};
}

// A picture of 8x8 squares, red in the top row of squares, so that its
// orientation on the sphere shows.
std::vector<std::uint8_t> Checker(int size) {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Integer division gives the square's column and row from 0 to 7. At size 64, x = 8
            // and y = 0 give 1 + 0, which is odd and so dark.
            const bool dark = ((x * 8 / size) + (y * 8 / size)) % 2 == 1;
            const bool top = y < size / 8;
            const std::uint8_t shade = dark ? 120 : 255;
            // The casts are needed because the conditional yields an int, which a braced list of
            // bytes refuses to narrow.
            rgba.insert(rgba.end(), {shade, std::uint8_t(top ? 0 : shade), std::uint8_t(top ? 0 : shade), 255});
        }
    return rgba;
}

// The looks of the built-in shaders, held against pictures under
// expected/ with a small tolerance. LUMEK_REFRESH_EXPECTED=1 rewrites them
// after a deliberate change; look at them before committing.
class GlLookTest : public GlFixture, public ::testing::WithParamInterface<const char*> {
protected:
    // The mesh and texture are locals that the call refers to by pointer and id, so they must
    // outlive both draws.
    Picture Render(std::string_view look) {
        GlRenderTarget target(320, 240, 4);
        target.Bind();
        Device().Clear(glm::vec4(0.0f), true, true);
        GlMesh sphere(Sphere(32, 64));
        const std::vector<std::uint8_t> checker = Checker(64);
        GlTexture texture(64, 64, checker.data());
        DrawCall call;
        call.mesh = &sphere;
        call.projection = PerspectiveLeftHanded(30.0f, 320.0f / 240.0f, 0.1f, 100.0f);
        call.program = &Shaders().Get(look == "unlit" ? GlShaderLibrary::UnlitTexture : GlShaderLibrary::UnlitSkin);
        // Both skin looks use the same shader; \"skin\" differs from \"skin-textured\" only in
        // passing 0, meaning no texture.
        call.texture = look == "skin" ? 0 : texture.Id();
        call.skinColor = Hex(0xF2C7A5);
        call.shadowColor = Hex(0xC98B73);
        call.lightColor = Hex(0xFFF4E8);
        // Two spheres side by side, turned so that the picture's seam faces away.
        for (float x : {-1.2f, 1.2f}) {
            // The turn acts first, about the sphere's own centre, and the move follows. In the
            // other order the sphere would swing around the camera and out of view.
            call.model = glm::translate(glm::mat4(1.0f), glm::vec3(x, 0.0f, 6.0f)) *
                         glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 1, 0));
            Device().Draw(call);
        }
        return ReadBack(target);
    }
};

TEST_P(GlLookTest, MatchesTheExpectedPicture) {
    const std::string name = std::string("look-") + GetParam();
    const Picture actual = Render(GetParam());
    // Saved before any check, so that a failing run, or one without an expected picture, still
    // leaves its render to look at.
    const std::string saved = SavePicture(actual, name);
    const std::filesystem::path expectedPath =
        std::filesystem::path(LUMEK_SOURCE_DIR) / "tests/engine/render/gl/expected" / (name + ".png");
    // Only the variable's presence counts: an empty value or 0 also refreshes.
    if (std::getenv("LUMEK_REFRESH_EXPECTED") != nullptr) {
        std::filesystem::create_directories(expectedPath.parent_path());
        std::filesystem::copy_file(saved, expectedPath, std::filesystem::copy_options::overwrite_existing);
        // Skips instead of passing, since nothing has been compared.
        GTEST_SKIP() << "refreshed " << expectedPath;
    }
    std::ifstream file(expectedPath, std::ios::binary);
    ASSERT_TRUE(file) << "no expected picture " << expectedPath << "; the render is at " << saved;
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const Image expected = DecodePng(bytes);
    // The loop below indexes the expected bytes by the actual size, so a mismatch in size must
    // stop the test here.
    ASSERT_EQ(expected.width, actual.width);
    ASSERT_EQ(expected.height, actual.height);
    // Rasterisers may round edges differently: a few pixels may differ a little.
    int differing = 0;
    for (std::size_t i = 0; i < actual.rgba.size(); i += 4) {
        for (std::size_t c = 0; c < 4; ++c) {
            if (std::abs(int(actual.rgba[i + c]) - int(expected.rgba[i + c])) > 3) {
                ++differing;
                // Counts a pixel once, however many of its channels are off.
                break;
            }
        }
    }
    // Half a percent of the pixels: 320 * 240 / 200 = 384.
    EXPECT_LE(differing, actual.width * actual.height / 200) << "see " << saved << " against " << expectedPath;
}

INSTANTIATE_TEST_SUITE_P(Looks, GlLookTest, ::testing::Values("skin", "skin-textured", "unlit"),
                         [](const auto& info) {
                             std::string name = info.param;
                             // gtest allows no hyphens in test names, so \"skin-textured\" becomes
                             // \"skintextured\".
                             std::erase(name, '-');
                             return name;
                         });

}  // namespace
}  // namespace Lumek::Gl::Testing
