#include <gtest/gtest.h>

#include <array>
#include <cmath>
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
// somewhere: the lit front in the skin colour, the side away from the key
// light in the skin tinted 40% toward the shadow colour, and the rim tinted
// 50% toward the light colour.
struct SkinColours {
    glm::vec4 skin, shadow, light;
};

// The colours of the sphere's four bands: lit, shadow, rim over lit, rim
// over shadow.
std::array<Rgba, 4> Bands(const SkinColours& c) {
    auto rgba = [](glm::vec3 v) {
        auto channel = [](float x) { return static_cast<std::uint8_t>(std::lround(x * 255.0f)); };
        return Rgba{channel(v.r), channel(v.g), channel(v.b), 255};
    };
    const glm::vec3 lit = glm::vec3(c.skin);
    const glm::vec3 shadow = glm::mix(lit, glm::vec3(c.shadow), 0.4f);
    const glm::vec3 light = glm::vec3(c.light);
    return {rgba(lit), rgba(shadow), rgba(glm::mix(lit, light, 0.5f)), rgba(glm::mix(shadow, light, 0.5f))};
}

class GlSkinColoursTest : public GlShaderTest {
protected:
    Picture Sphere(const SkinColours& colours) {
        DrawCall call;
        call.program = Skin();
        call.model = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 4));
        call.projection = PerspectiveLeftHanded(40.0f, 1.0f, 0.1f, 100.0f);
        call.skinColor = colours.skin;
        call.shadowColor = colours.shadow;
        call.lightColor = colours.light;
        return Draw(Testing::Sphere(32, 64), call, 96);
    }
    // The band a pixel shows, or -1 for an edge pixel between bands.
    static int BandOf(const Rgba& pixel, const std::array<Rgba, 4>& bands) {
        for (int i = 0; i < 4; ++i)
            if (Near(pixel, bands[i], 1)) return i;
        return -1;
    }
    const SkinColours Primaries{Red, Green, Blue};
};

TEST_F(GlSkinColoursTest, EachColourHasItsRegion) {
    const Picture picture = Sphere(Primaries);
    const auto bands = Bands(Primaries);
    int count[4] = {0, 0, 0, 0};
    double shadowX = 0, shadowY = 0;
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x) {
            const int band = BandOf(picture.At(x, y), bands);
            if (band < 0) continue;
            ++count[band];
            if (band == 1) {
                shadowX += x;
                shadowY += y;
            }
        }
    EXPECT_GT(count[0], 1000);
    EXPECT_GT(count[1], 150);
    EXPECT_GT(count[2] + count[3], 50);
    // The key light is above and to the left: the shadow is low on the right.
    EXPECT_GT(shadowX / count[1], 52.0);
    EXPECT_GT(shadowY / count[1], 52.0);
}

struct ColourChange {
    const char* name;
    int changed;  // 0 skin, 1 shadow, 2 light
    friend void PrintTo(const ColourChange& c, std::ostream* out) { *out << c.name; }
};

class GlSkinColourChangeTest : public GlSkinColoursTest, public ::testing::WithParamInterface<ColourChange> {};

// Changing one colour to white turns every pixel of each band to that band's
// new colour: the bands that use the colour change, the others keep theirs.
TEST_P(GlSkinColourChangeTest, ChangesItsBandsOnly) {
    SkinColours changed = Primaries;
    glm::vec4* colour[3] = {&changed.skin, &changed.shadow, &changed.light};
    *colour[GetParam().changed] = glm::vec4(1.0f);
    const auto bandsBefore = Bands(Primaries);
    const auto bandsAfter = Bands(changed);
    const Picture before = Sphere(Primaries);
    const Picture after = Sphere(changed);
    int banded = 0, mismatched = 0, changedPixels = 0;
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x) {
            const int band = BandOf(before.At(x, y), bandsBefore);
            if (band < 0) continue;
            ++banded;
            mismatched += !Near(after.At(x, y), bandsAfter[band], 1);
            changedPixels += !Near(bandsAfter[band], bandsBefore[band], 1);
        }
    // A few band-edge pixels blend into a neighbouring band's colour by chance.
    EXPECT_LE(mismatched, banded / 50);
    EXPECT_GT(changedPixels, 50);
}

INSTANTIATE_TEST_SUITE_P(Colours, GlSkinColourChangeTest,
                         ::testing::Values(ColourChange{"SkinColor", 0}, ColourChange{"ShadowColor", 1},
                                           ColourChange{"LightColor", 2}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace Lumek::Gl::Testing
