/*
 * Checks how renderers hand out materials, how shaders are found by name and how both show up in
 * drawn pixels. The fixture's quads are rendered into a 64 x 64 target and read back, and single
 * pixels are compared with the expected colours. Asking a renderer for its material gives it an
 * instance of its own, while the shared material stays as it was for other renderers. The shader
 * lookup test uses no fixture and so needs no GL device.
 */
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "engine/render/Shader.h"

namespace Lumek::Testing {
namespace {

using MaterialTest = RenderTest;

TEST_F(MaterialTest, OwnInstanceChangesLeaveTheSharedMaterialAlone) {
    Camera& camera = MakeCamera("Camera", {0, 0, 0});
    auto shared = ColourMaterial(Red);
    shared->mainTexture = std::make_shared<Texture2D>(2, 2);
    MeshRenderer& left = MakeQuad("Left", {-2, -1}, {-0.5f, 1}, 5, shared);
    MeshRenderer& right = MakeQuad("Right", {0.5f, -1}, {2, 1}, 5, shared);

    // The first call to material() makes the instance; the calls after it must return that same
    // one, and sharedMaterial() then reports it too.
    std::shared_ptr<Material> own = left.material();
    EXPECT_NE(own, shared);
    EXPECT_EQ(left.material(), own);
    EXPECT_EQ(left.sharedMaterial(), own);
    EXPECT_TRUE(left.HasOwnMaterial(0));
    EXPECT_FALSE(right.HasOwnMaterial(0));
    EXPECT_EQ(own->shader, shared->shader);
    EXPECT_EQ(own->mainTexture, shared->mainTexture);
    EXPECT_EQ(own->GetColor("_Color"), Red);

    own->SetColor("_Color", Green);
    EXPECT_EQ(shared->GetColor("_Color"), Red);
    const Image picture = RenderAndRead(camera);
    // At depth 5 one unit is about 11 pixels, so the left quad covers columns 10 to 26 and the
    // right one 38 to 54.
    EXPECT_EQ(At(picture, 20, 32), ToRgba(Green));
    EXPECT_EQ(At(picture, 44, 32), ToRgba(Red));

    // A shared material set again replaces the instance.
    left.SetSharedMaterial(shared);
    // This has to be asked before the next line, where material() makes a new instance. The old
    // one is still held by `own`, so the new one cannot reuse its address and compare equal.
    EXPECT_FALSE(left.HasOwnMaterial(0));
    EXPECT_NE(left.material(), own);
}

TEST_F(MaterialTest, MaterialsGivesAnInstancePerSlotOnce) {
    MeshRenderer& renderer = MakeQuad("Quad", {-1, -1}, {1, 1}, 5, ColourMaterial(Red));
    // The quad has one submesh but now two materials: instances are counted by material slot, not
    // by submesh.
    renderer.sharedMaterials.push_back(ColourMaterial(Blue));
    // A copy of the list, so that the comparisons below do not depend on what materials() does to
    // the renderer.
    const auto sharedOnes = renderer.sharedMaterials;
    const auto first = renderer.materials();
    ASSERT_EQ(first.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_NE(first[i], sharedOnes[i]);
        EXPECT_EQ(first[i]->GetColor("_Color"), sharedOnes[i]->GetColor("_Color"));
        EXPECT_TRUE(renderer.HasOwnMaterial(i));
    }
    EXPECT_EQ(renderer.materials(), first);
    EXPECT_EQ(renderer.material(), first[0]);
}

TEST(ShaderFind, OneShaderPerNameKeepingUnknownNames) {
    struct Case {
        const char* name;
        bool supported;
    };
    for (const Case& c : {Case{"Unlit/Texture", true}, Case{"Lumek/Unlit-Skin", true},
                          Case{"Custom/Toon", false}, Case{"unlit/texture", false}}) {
        // An unknown name still gives a shader, with isSupported() false. Names are
        // case-sensitive, so "unlit/texture" is not "Unlit/Texture".
        auto shader = Shader::Find(c.name);
        ASSERT_NE(shader, nullptr);
        EXPECT_EQ(shader->Name(), c.name);
        EXPECT_EQ(shader->isSupported(), c.supported) << c.name;
        EXPECT_EQ(Shader::Find(c.name), shader) << c.name;
    }
    EXPECT_NE(Shader::Find("Unlit/Texture"), Shader::Find("Lumek/Unlit-Skin"));
}

// Unknown shaders draw with the fallback: the main texture times _Color.
TEST_F(MaterialTest, UnknownShaderDrawsTheTextureTimesColour) {
    Camera& camera = MakeCamera("Camera", {0, 0, 0});
    auto material = ColourMaterial(glm::vec4(1, 0.5f, 1, 1), "Custom/Missing");
    material->mainTexture = TwoBandTexture(4, 4, glm::vec4(1, 1, 0, 1), glm::vec4(0, 1, 1, 1));
    MakeQuad("Quad", {-1, -1}, {1, 1}, 5, material);
    const Image picture = RenderAndRead(camera);
    // Top band (1, 1, 0) times (1, 0.5, 1) is (1, 0.5, 0). Rows 25 and 39 lie well away from the
    // band edge at row 32, where filtering could mix the two colours.
    EXPECT_TRUE(Near(At(picture, 32, 25), Rgba{255, 128, 0, 255})) << At(picture, 32, 25);
    EXPECT_TRUE(Near(At(picture, 32, 39), Rgba{0, 128, 255, 255})) << At(picture, 32, 39);
}

// The skin shader shows all three colours; a renderer's material sets them.
TEST_F(MaterialTest, SkinColoursReachTheSkinShader) {
    Camera& camera = MakeCamera("Camera", {0, 0, 0});
    auto material = std::make_shared<Material>(Shader::Find("Lumek/Unlit-Skin"));
    MeshRenderer& ball = MakeQuad("Ball", {-1, -1}, {1, 1}, 5, material);
    ball.sharedMesh = SphereMesh({0, 0, 5}, 1.5f);
    const Image before = RenderAndRead(camera);
    for (const char* name : {"_SkinColor", "_ShadowColor", "_LightColor"}) {
        // Each pass copies the untouched material, so just one colour differs from the `before`
        // picture.
        auto changed = std::make_shared<Material>(*material);
        changed->SetColor(name, glm::vec4(0.2f, 0.3f, 0.4f, 1));
        ball.SetSharedMaterial(changed);
        const Image after = RenderAndRead(camera);
        EXPECT_NE(after.rgba, before.rgba) << name << " left the picture unchanged";
    }
}

// A see-through quad near the camera comes first in the scene; an opaque
// quad behind it still shows through it, because opaque ones draw first.
TEST_F(MaterialTest, OpaqueRenderersDrawBeforeSeeThroughOnes) {
    Camera& camera = MakeCamera("Camera", {0, 0, 0});
    MakeQuad("Glass", {-1, -1}, {1, 1}, 4, ColourMaterial(glm::vec4(1, 0, 0, 0.5f)));
    MakeQuad("Wall", {-3, -3}, {3, 3}, 8, ColourMaterial(Blue));
    const Image picture = RenderAndRead(camera);
    // Half of red over half of blue is 127.5 in each channel, hence Near. Column 14 lies outside
    // the glass, which starts near column 18, but on the wall, which starts near column 11.
    EXPECT_TRUE(Near(At(picture, 32, 32), Rgba{128, 0, 128, 255})) << At(picture, 32, 32);
    EXPECT_EQ(At(picture, 14, 32), ToRgba(Blue));
}

}  // namespace
}  // namespace Lumek::Testing
