#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <cstdint>
#include <vector>

#include "GlFixture.h"
#include "engine/render/gl/GlMesh.h"
#include "engine/render/gl/GlTexture.h"
#include "engine/render/gl/Projection.h"

namespace Lumek::Gl::Testing {
namespace {

constexpr glm::vec4 Red(1, 0, 0, 1);
constexpr glm::vec4 Green(0, 1, 0, 1);
constexpr glm::vec4 Blue(0, 0, 1, 1);

class GlShaderTest : public GlFixture {
protected:
    Picture Draw(const MeshData& data, DrawCall call, int size) {
        GlRenderTarget target(size, size, 1);
        target.Bind();
        Device().Clear(glm::vec4(0.0f), true, true);
        GlMesh mesh(data);
        call.mesh = &mesh;
        Device().Draw(call);
        return ReadBack(target);
    }

    // A panel over the whole of an 8x8 target.
    Rgba Panel(const GlShaderProgram* program, GlId texture, glm::vec4 color) {
        DrawCall call;
        call.program = program;
        call.texture = texture;
        call.color = color;
        call.skinColor = color;
        return Draw(Rectangle({-1, -1}, {1, 1}, 0), call, 8).At(4, 4);
    }
};

TEST_F(GlShaderTest, LibraryFindsItsShadersByExactName) {
    const GlShaderProgram* unlit = Shaders().Find("Unlit/Texture");
    const GlShaderProgram* skin = Shaders().Find("Lumek/Unlit-Skin");
    ASSERT_NE(unlit, nullptr);
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(unlit->Name(), "Unlit/Texture");
    EXPECT_EQ(skin->Name(), "Lumek/Unlit-Skin");
    EXPECT_EQ(Shaders().Find("unlit/texture"), nullptr);
    EXPECT_EQ(Shaders().Find("Custom/Toon"), nullptr);
    EXPECT_EQ(&Shaders().Get("Custom/Toon"), &Shaders().Fallback());
    EXPECT_EQ(&Shaders().Get("Lumek/Unlit-Skin"), skin);
    EXPECT_EQ(Shaders().Names(), (std::vector<std::string>{"Lumek/Unlit-Skin", "Unlit/Texture"}));
}

TEST_F(GlShaderTest, UnlitMultipliesTextureByColor) {
    const std::uint8_t texel[4] = {200, 100, 50, 255};
    GlTexture texture(1, 1, texel);
    EXPECT_TRUE(Near(Panel(Unlit(), texture.Id(), {0.5f, 1.0f, 0.0f, 1.0f}), Rgba{100, 100, 0, 255}, 1));
    // No texture reads as white: the colour alone.
    EXPECT_EQ(Panel(Unlit(), 0, {0.2f, 0.4f, 0.6f, 1.0f}), (Rgba{51, 102, 153, 255}));
}

TEST_F(GlShaderTest, FallbackShowsTextureTimesColor) {
    const std::uint8_t texel[4] = {0, 255, 255, 255};
    GlTexture texture(1, 1, texel);
    EXPECT_EQ(Panel(&Shaders().Get("Custom/Toon"), texture.Id(), {1, 1, 0, 1}), (Rgba{0, 255, 0, 255}));
}

// A flat panel facing the camera, without normals or uvs: the constant
// normal faces the camera, so it is lit, without rim, times the texture.
TEST_F(GlShaderTest, SkinOnAFacingPanelIsSkinTimesTexture) {
    const std::uint8_t texel[4] = {128, 255, 255, 255};
    GlTexture texture(1, 1, texel);
    DrawCall call;
    call.program = Skin();
    call.texture = texture.Id();
    call.skinColor = {1.0f, 0.5f, 0.0f, 1.0f};
    call.shadowColor = Green;
    call.lightColor = Blue;
    call.projection = PerspectiveLeftHanded(30.0f, 1.0f, 0.1f, 10.0f);
    MeshData bare;
    bare.positions = {{-1, -1, 3}, {1, -1, 3}, {1, 1, 3}, {-1, 1, 3}};
    bare.submeshIndices = {{0, 1, 2, 0, 2, 3}};
    EXPECT_TRUE(Near(Draw(bare, call, 8).At(4, 4), Rgba{128, 128, 0, 255}, 1));
}

// A sphere with skin red, shadow green and light blue shows each colour
// purely somewhere: lit front, the side away from the key light, the rim.
class GlSkinColoursTest : public GlShaderTest {
protected:
    Picture Sphere(glm::vec4 skin, glm::vec4 shadow, glm::vec4 light) {
        DrawCall call;
        call.program = Skin();
        call.model = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 4));
        call.projection = PerspectiveLeftHanded(40.0f, 1.0f, 0.1f, 100.0f);
        call.skinColor = skin;
        call.shadowColor = shadow;
        call.lightColor = light;
        return Draw(Testing::Sphere(32, 64), call, 96);
    }
};

TEST_F(GlSkinColoursTest, EachColourHasItsRegion) {
    const Picture picture = Sphere(Red, Green, Blue);
    const int lit = picture.Count([](const Rgba& p) { return p == Rgba{255, 0, 0, 255}; });
    const int shadow = picture.Count([](const Rgba& p) { return p == Rgba{0, 255, 0, 255}; });
    const int rim = picture.Count([](const Rgba& p) { return p == Rgba{0, 0, 255, 255}; });
    EXPECT_GT(lit, 1000);
    EXPECT_GT(shadow, 150);
    EXPECT_GT(rim, 50);
    // The key light is above and to the left: the shadow is low on the right.
    double shadowX = 0, shadowY = 0;
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x)
            if (picture.At(x, y) == Rgba{0, 255, 0, 255}) {
                shadowX += x;
                shadowY += y;
            }
    EXPECT_GT(shadowX / shadow, 52.0);
    EXPECT_GT(shadowY / shadow, 52.0);
}

struct ColourChange {
    const char* name;
    int changed;  // 0 skin, 1 shadow, 2 light
    friend void PrintTo(const ColourChange& c, std::ostream* out) { *out << c.name; }
};

class GlSkinColourChangeTest : public GlSkinColoursTest, public ::testing::WithParamInterface<ColourChange> {};

// Changing one colour changes every pixel of its region and none of the
// pure pixels of the other two.
TEST_P(GlSkinColourChangeTest, ChangesOnlyItsRegion) {
    const int changed = GetParam().changed;
    glm::vec4 colours[3] = {Red, Green, Blue};
    const Rgba pure[3] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    const Picture before = Sphere(colours[0], colours[1], colours[2]);
    colours[changed] = glm::vec4(1.0f, 1.0f, 1.0f, 1.0f);
    const Picture after = Sphere(colours[0], colours[1], colours[2]);
    int region = 0;
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x) {
            const Rgba was = before.At(x, y);
            for (int which = 0; which < 3; ++which) {
                if (was != pure[which]) continue;
                if (which == changed) {
                    ++region;
                    EXPECT_EQ(after.At(x, y), (Rgba{255, 255, 255, 255})) << x << ", " << y;
                } else {
                    EXPECT_EQ(after.At(x, y), was) << x << ", " << y;
                }
            }
        }
    EXPECT_GT(region, 50);
}

INSTANTIATE_TEST_SUITE_P(Colours, GlSkinColourChangeTest,
                         ::testing::Values(ColourChange{"SkinColor", 0}, ColourChange{"ShadowColor", 1},
                                           ColourChange{"LightColor", 2}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace Lumek::Gl::Testing
