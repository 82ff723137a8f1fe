// glTF samplers: read into the player's texture settings, and seen in what
// the player draws (minified checkerboards, UVs past the edge, magnified
// texels).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "engine/assets/GltfReader.h"
#include "engine/assets/ModelError.h"
#include "engine/assets/ModelImporter.h"
#include "engine/core/Player.h"
#include "engine/image/PngEncoder.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "engine/render/gl/GlError.h"
#include "support/Checkerboard.h"
#include "support/GltfFixture.h"

namespace Lumek {
namespace {

using Gl::MipmapFilter;
using Gl::TextureFilter;
using Gl::TextureSettings;
using Gl::TextureWrap;
using Json = nlohmann::json;
using Testing::GltfFixture;

// The numbers glTF stores in a sampler, which are OpenGL's enum values. In the mipmapped names the
// first word is the filter within a level and the last the filter between levels.
constexpr int Nearest = 9728, Linear = 9729, NearestMipmapNearest = 9984, LinearMipmapNearest = 9985,
              NearestMipmapLinear = 9986, LinearMipmapLinear = 9987;
constexpr int Repeat = 10497, Clamp = 33071, Mirrored = 33648;

// A 2 x 2 quad facing the glTF viewer (+Z), centred on the origin, showing
// `picture` over UVs from 0 to `uvEnd`. `sampler` is the JSON of the
// texture's sampler; none: the texture names no sampler.
GltfFixture PictureQuad(const Image& picture, float uvEnd, const std::optional<Json>& sampler) {
    GltfFixture gltf;
    const int positions = gltf.AddFloats({-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0}, TINYGLTF_TYPE_VEC3);
    // V runs downwards, as glTF has it: the quad's top corners get V = 0 and so show the picture's
    // first row.
    const int uvs = gltf.AddFloats({0, uvEnd, uvEnd, uvEnd, uvEnd, 0, 0, 0}, TINYGLTF_TYPE_VEC2);
    // Both triangles run counter-clockwise seen from +Z, which makes that side the front in glTF.
    const int indices = gltf.AddUnsignedShorts({0, 1, 2, 0, 2, 3}, TINYGLTF_TYPE_SCALAR);
    tinygltf::Material material;
    material.pbrMetallicRoughness.baseColorTexture.index = gltf.AddTexture(PngEncoder().Encode(picture), "image/png");
    gltf.model.materials.push_back(material);
    const int mesh = gltf.AddMesh("Quad", positions, indices, 0);
    gltf.model.meshes[static_cast<std::size_t>(mesh)].primitives[0].attributes["TEXCOORD_0"] = uvs;
    gltf.model.nodes[static_cast<std::size_t>(gltf.AddNode("Quad"))].mesh = mesh;
    // The sampler goes in as raw JSON, so a test can leave properties out or give values that a
    // typed sampler might not carry through. The lambda captures a copy because it runs after this
    // function has returned, when the fixture is written out.
    if (sampler)
        gltf.editJson = [sampler](Json& document) {
            document["samplers"] = Json::array({*sampler});
            document["textures"][0]["sampler"] = 0;
        };
    return gltf;
}

// Takes the whole way through GLB bytes and the reader, so the settings are those of a loaded
// file. Errors from the reader pass through to the caller, which the refusal test relies on.
TextureSettings SettingsRead(const GltfFixture& gltf) {
    return ReadGltf(gltf.Glb(), "quad.glb").materials.at(0).baseColorSampling;
}

TEST(GltfSampler, IsReadIntoTheTextureSettingsWithGltfDefaults) {
    const auto L = TextureFilter::Linear, N = TextureFilter::Nearest;
    const auto R = TextureWrap::Repeat, C = TextureWrap::Clamp, M = TextureWrap::MirroredRepeat;
    struct Case {
        const char* name;
        std::optional<Json> sampler;
        TextureSettings expected;  // magnified, minified, between levels, across, down
    };
    // Properties left out must come out as linear filtering, linear blending between levels and
    // repeat. A minFilter of plain Nearest or Linear means no mipmaps at all, not a default mipmap
    // filter. Several rows use different values across and down, so that swapped axes would show.
    const Case cases[] = {
        {"no sampler", std::nullopt, TextureSettings{L, L, MipmapFilter::Linear, R, R}},
        {"an empty sampler", Json::object(), TextureSettings{L, L, MipmapFilter::Linear, R, R}},
        {"nearest, no mipmaps, clamped across, mirrored down",
         Json{{"magFilter", Nearest}, {"minFilter", Nearest}, {"wrapS", Clamp}, {"wrapT", Mirrored}},
         TextureSettings{N, N, MipmapFilter::None, C, M}},
        {"linear without mipmaps, mirrored across, clamped down",
         Json{{"magFilter", Linear}, {"minFilter", Linear}, {"wrapS", Mirrored}, {"wrapT", Clamp}},
         TextureSettings{L, L, MipmapFilter::None, M, C}},
        {"nearest within and between levels", Json{{"minFilter", NearestMipmapNearest}},
         TextureSettings{L, N, MipmapFilter::Nearest, R, R}},
        {"linear within levels, nearest between", Json{{"minFilter", LinearMipmapNearest}},
         TextureSettings{L, L, MipmapFilter::Nearest, R, R}},
        {"nearest within levels, linear between (CesiumMan's)",
         Json{{"magFilter", Linear}, {"minFilter", NearestMipmapLinear}, {"wrapS", Repeat}, {"wrapT", Repeat}},
         TextureSettings{L, N, MipmapFilter::Linear, R, R}},
        {"trilinear, magnified nearest", Json{{"magFilter", Nearest}, {"minFilter", LinearMipmapLinear}},
         TextureSettings{N, L, MipmapFilter::Linear, R, R}},
    };
    for (const Case& c : cases) {
        const TextureSettings read = SettingsRead(PictureQuad(Testing::Checkerboard(4, 4), 1, c.sampler));
        EXPECT_TRUE(read == c.expected) << c.name;
    }
}

TEST(GltfSampler, ValuesGltfDoesNotDefineAreRefused) {
    struct Case {
        Json sampler;
        const char* message;
    };
    // The first value is a valid minFilter but not a valid magFilter, so the two need separate
    // checks. 9730 and 10496 lie just beside the defined 9729 and 10497, which catches a range
    // check that is too loose.
    const Case cases[] = {
        {Json{{"magFilter", NearestMipmapLinear}}, "sampler 0 has a magFilter of 9986"},
        {Json{{"minFilter", 9730}}, "sampler 0 has a minFilter of 9730"},
        {Json{{"wrapS", 0}}, "sampler 0 has a wrapS of 0"},
        {Json{{"wrapT", 10496}}, "sampler 0 has a wrapT of 10496"},
    };
    for (const Case& c : cases) {
        try {
            SettingsRead(PictureQuad(Testing::Checkerboard(4, 4), 1, c.sampler));
            // Reached only when nothing was thrown. It records a failure without throwing, so the
            // loop goes on to the remaining cases.
            ADD_FAILURE() << c.message << ": read without complaint";
        } catch (const ModelError& failure) {
            // Looks for the message as a part of the whole, so the reader may put more text around
            // it.
            EXPECT_NE(std::string(failure.what()).find(c.message), std::string::npos) << failure.what();
        }
    }
    // Built without a sampler, so the document has no samplers and index 2 points at nothing.
    GltfFixture unknown = PictureQuad(Testing::Checkerboard(4, 4), 1, std::nullopt);
    unknown.editJson = [](Json& document) { document["textures"][0]["sampler"] = 2; };
    EXPECT_THROW(SettingsRead(unknown), ModelError) << "a sampler index past the samplers";
}

TEST(GltfSampler, OnePictureSampledTwoWaysIsTwoTexturesOfTheSamePixels) {
    GltfFixture gltf = PictureQuad(Testing::Checkerboard(4, 2), 1, std::nullopt);
    // A second primitive draws the same picture through a second texture
    // with a clamping sampler, a third through the first texture again.
    tinygltf::Texture clamped = gltf.model.textures[0];
    // Names the sampler that is added just below. The order doesn't matter, because the indices
    // are only followed once the model is written out and read back.
    clamped.sampler = 0;
    gltf.model.textures.push_back(clamped);
    tinygltf::Sampler sampler;
    sampler.wrapS = sampler.wrapT = Clamp;
    gltf.model.samplers.push_back(sampler);
    gltf.model.materials.push_back(gltf.model.materials[0]);
    gltf.model.materials[1].pbrMetallicRoughness.baseColorTexture.index = 1;
    // A third material equal to the first, still on texture 0. Being a separate material, it shows
    // whether the texture is shared by content and not merely because the material is the same.
    gltf.model.materials.push_back(gltf.model.materials[0]);
    auto& primitives = gltf.model.meshes[0].primitives;
    // The copies keep the geometry and differ only in material, which gives the renderer three
    // materials to compare.
    primitives.push_back(primitives[0]);
    primitives.push_back(primitives[0]);
    primitives[1].material = 1;
    primitives[2].material = 2;

    const ImportedModel model = ModelImporter::Import(ReadGltf(gltf.Glb(), "quad.glb"), "quad");
    const auto& materials = model.root->GetComponent<MeshRenderer>()->sharedMaterials;
    ASSERT_EQ(materials.size(), 3u);
    // A null result means there is no texture or it is of another type; the assertion below stops
    // the test before either pointer is followed.
    const auto* repeated = dynamic_cast<const Texture2D*>(materials[0]->mainTexture.get());
    const auto* clamp = dynamic_cast<const Texture2D*>(materials[1]->mainTexture.get());
    ASSERT_TRUE(repeated && clamp);
    // Pointers are compared here, not contents: sampling is part of what makes a texture distinct,
    // so one picture needs two objects. Reusing the first would give the clamped primitive repeat
    // wrapping.
    EXPECT_NE(repeated, clamp);
    EXPECT_EQ(materials[2]->mainTexture.get(), repeated) << "the same picture and sampling: one texture";
    EXPECT_EQ(repeated->settings.wrapU, TextureWrap::Repeat);
    EXPECT_EQ(clamp->settings.wrapU, TextureWrap::Clamp);
    EXPECT_EQ(clamp->Pixels().rgba, repeated->Pixels().rgba);
}

// Draws a glTF model with a 90-degree camera on its front at `distance`
// from the origin, into a size x size target: at distance 1 the 2 x 2 quad
// fills the target exactly.
class GltfSamplingRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        try {
            // Asking for the device up front turns a machine without a display into a skip. Only
            // that error is caught; any other exception still fails the test.
            RenderSystem::Of(_player).Device();
        } catch (const Gl::GlNoDisplayError& failure) {
            GTEST_SKIP() << failure.what();
        }
    }

    Image Draw(const GltfFixture& gltf, int size, float distance) {
        const ImportedModel model = ModelImporter::Import(ReadGltf(gltf.Glb(), "quad.glb"), "quad");
        auto shown = SceneObject::Instantiate(*model.root);
        auto eye = SceneObject::Create("eye");
        // The mirror turns the quad's front from +Z to -Z, so the camera stands on the negative
        // side to see it.
        eye->GetTransform().SetLocalPosition({0, 0, -distance});
        auto& camera = eye->AddComponent<Camera>();
        // At 90 degrees the view reaches as far to each side as the camera is away. At distance
        // 7.3 the target spans 14.6 units, so the 2-unit quad takes 128 * 2 / 14.6, about 17.5
        // pixels.
        camera.fieldOfView = 90;
        camera.targetTexture = std::make_shared<RenderTexture>(size, size, 24);
        camera.Render();
        // ReadPixels reads from the active target, so the camera's target has to be active by
        // then.
        RenderTexture::SetActive(camera.targetTexture.get());
        Texture2D picture(size, size);
        picture.ReadPixels(0, 0, size, size, 0, 0);
        // Cleared before the eye is destroyed: the active target was set as a raw pointer, and the
        // camera holds the texture behind it.
        RenderTexture::SetActive(nullptr);
        // Tests call Draw several times in a loop, so the quad and the camera must go before the
        // next picture is drawn.
        EngineObject::DestroyImmediate(shown);
        EngineObject::DestroyImmediate(eye);
        // Returned by value, so the pixels outlive the local texture.
        return picture.Pixels();
    }

private:
    // GoogleTest builds a new fixture for each test, so a test has its own player, kept through
    // all of its draws.
    Player _player;
};

struct Texel {
    int column, row;
};
// A 4 x 4 picture whose red tells the column (0, 85, 170, 255) and whose
// green tells the row of each texel.
Image TexelIndexPicture() {
    // Pixels are appended row by row with four bytes each, the layout TexelAt counts on.
    Image picture{4, 4, {}};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            picture.rgba.insert(picture.rgba.end(), {std::uint8_t(column * 85), std::uint8_t(row * 85), 0, 255});
    return picture;
}
// Undoes TexelIndexPicture. Adding 42 before dividing by 85 rounds to the nearest step, so a
// colour may be off by up to 42: reds from 43 to 127 give column 1. A blend of two texels also
// rounds to one of the steps, so callers should sample at texel centres.
Texel TexelAt(const Image& picture, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * picture.width + x) * 4;
    return {(picture.rgba[at] + 42) / 85, (picture.rgba[at + 1] + 42) / 85};
}

// A 256 x 256 (or 250 x 170) checkerboard seven and a bit times further
// than where it fills the view: each pixel covers about 15 texels.
TEST_F(GltfSamplingRenderTest, FarAwayCheckerboardIsItsAverageGreyWhenMipmapped) {
    struct Case {
        const char* name;
        int width, height;
        std::optional<Json> sampler;
        bool grey;
    };
    const Case cases[] = {
        {"no sampler", 256, 256, std::nullopt, true},
        {"no sampler, not a power of two", 250, 170, std::nullopt, true},
        {"trilinear", 256, 256, Json{{"minFilter", LinearMipmapLinear}}, true},
        {"nearest texel of the nearest level", 250, 170, Json{{"minFilter", NearestMipmapNearest}}, true},
        {"linear without mipmaps", 256, 256, Json{{"minFilter", Linear}}, false},
        {"nearest without mipmaps", 250, 170, Json{{"minFilter", Nearest}}, false},
    };
    for (const Case& c : cases) {
        // The quad spans roughly pixels 55.2 to 72.8 around the centre at 64, so 57 to 71 keeps
        // clear of its edges, where background would mix in.
        const Image picture = Draw(PictureQuad(Testing::Checkerboard(c.width, c.height), 1, c.sampler), 128, 7.3f);
        // The quad covers about 17 pixels around the middle; these are inside it.
        const int farthest = Testing::FarthestFromGrey(picture, 57, 57, 71, 71);
        // The two limits are far apart on purpose: a result from 9 to 63 fails whichever way the
        // case is set, so a half-working mipmap chain can't pass as either.
        if (c.grey)
            EXPECT_LE(farthest, 8) << c.name;
        else
            EXPECT_GE(farthest, 64) << c.name << ": without mipmaps the squares alias into a moire";
    }
}

// UVs from 0 to 2 over a 72 x 72 target: each texel 9 pixels wide, texel
// centres of the second run (u and v from 1 to 2) at pixels 40 and 67.
TEST_F(GltfSamplingRenderTest, WrapModesShowWhereUvsRunPastOne) {
    struct Case {
        const char* name;
        std::optional<Json> sampler;
        Texel nearTheEdge, farFromIt;  // at u = v = 1.125 and u = v = 1.875
    };
    // At 1.125, repeat wraps to 0.125, which is texel 0; clamp stays on texel 3; mirroring gives 2
    // - 1.125 = 0.875, also texel 3. At 1.875, repeat gives texel 3, clamp texel 3 and mirroring
    // 0.125, texel 0. It takes both points to tell the three modes apart.
    const Case cases[] = {
        {"no sampler: repeat", std::nullopt, {0, 0}, {3, 3}},
        {"repeat", Json{{"wrapS", Repeat}, {"wrapT", Repeat}}, {0, 0}, {3, 3}},
        {"clamp", Json{{"wrapS", Clamp}, {"wrapT", Clamp}}, {3, 3}, {3, 3}},
        {"mirrored", Json{{"wrapS", Mirrored}, {"wrapT", Mirrored}}, {3, 3}, {0, 0}},
        {"clamped across, mirrored down", Json{{"wrapS", Clamp}, {"wrapT", Mirrored}}, {3, 3}, {3, 0}},
        {"repeated across, clamped down", Json{{"wrapS", Repeat}, {"wrapT", Clamp}}, {0, 3}, {3, 3}},
    };
    for (const Case& c : cases) {
        const Image picture = Draw(PictureQuad(TexelIndexPicture(), 2, c.sampler), 72, 1);
        // Pixel 40 has its centre at 40.5 / 72 * 2 = 1.125 and pixel 67 at 67.5 / 72 * 2 = 1.875.
        // Both are exact texel centres, so linear filtering gives neighbouring texels no weight
        // and the colours can be decoded.
        const Texel nearTheEdge = TexelAt(picture, 40, 40), farFromIt = TexelAt(picture, 67, 67);
        EXPECT_EQ(nearTheEdge.column, c.nearTheEdge.column) << c.name;
        EXPECT_EQ(nearTheEdge.row, c.nearTheEdge.row) << c.name;
        EXPECT_EQ(farFromIt.column, c.farFromIt.column) << c.name;
        EXPECT_EQ(farFromIt.row, c.farFromIt.row) << c.name;
        // Pixel 13 is at u = 0.375, the centre of column 1, and pixel 22 at v = 0.625, the centre
        // of row 2. Unequal coordinates would reveal a flipped or transposed picture.
        const Texel inside = TexelAt(picture, 13, 22);
        EXPECT_TRUE(inside.column == 1 && inside.row == 2) << c.name << ": below 1 the picture shows as it is";
    }
}

// The 4 x 4 picture over a 72 x 72 target: 18 pixels a texel, so pixel 17
// lies just before the edge between the first and second column.
TEST_F(GltfSamplingRenderTest, MagnifiedTexelsBlendUnlessTheSamplerSaysNearest) {
    const Image nearest = Draw(PictureQuad(TexelIndexPicture(), 1, Json{{"magFilter", Nearest}}), 72, 1);
    const Image linear = Draw(PictureQuad(TexelIndexPicture(), 1, std::nullopt), 72, 1);
    // Reads along pixel row 4, which lies in the first texel row. Red depends on the column alone,
    // so blending between rows can't disturb it.
    const auto red = [](const Image& picture, int x) { return int(picture.rgba[(std::size_t{4} * 72 + x) * 4]); };
    // Pixel 17's centre is at 17.5 / 18 = 0.97 texels, still column 0, and pixel 18's at 1.03, in
    // column 1. The colour therefore jumps from 0 to 85 without a step between.
    EXPECT_EQ(red(nearest, 17), 0);
    EXPECT_EQ(red(nearest, 18), 85);
    // Linear filtering measures from texel centres: 0.97 - 0.5 = 0.47 of the way from 0 to 85 is
    // about 40. The limits leave room for rounding yet exclude both pure texel colours.
    EXPECT_GT(red(linear, 17), 20);
    EXPECT_LT(red(linear, 17), 65);
}

}  // namespace
}  // namespace Lumek
