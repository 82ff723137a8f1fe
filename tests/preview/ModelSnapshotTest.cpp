// Model snapshots: framing by the posed bounds, unlit textures the right way
// up, the front facing the viewer, and the sample glTF models at rest and
// mid-animation against expected pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "OwnPlayerTest.h"
#include "PreviewFixture.h"
#include "engine/assets/ModelError.h"
#include "engine/core/Exceptions.h"
#include "engine/image/ImageDecoder.h"
#include "engine/image/PngEncoder.h"
#include "engine/platform/Files.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/GlError.h"
#include "preview/ModelSnapshot.h"
#include "support/GltfFixture.h"

namespace LumekAvatar::Testing {
namespace {

std::vector<std::uint8_t> Sample(const std::string& path) {
    return Lumek::Files::ReadAllBytes(std::string(LUMEK_TESTDATA_DIR) + "/gltf/" + path);
}

// The public glTF samples come with the shared test data, which a checkout may lack.
bool SamplesPresent() { return Lumek::Files::Exists(std::string(LUMEK_TESTDATA_DIR) + "/gltf/CesiumMan/CesiumMan.glb"); }

// The start values are inside out, so the first drawn pixel sets all four sides. If nothing is
// drawn, right and bottom stay -1. The sides are inclusive, which makes the width right - left +
// 1.
struct Silhouette {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
// The box around the drawn (not see-through) pixels, in picture rows from the top.
Silhouette Drawn(const Lumek::Image& picture) {
    Silhouette s;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (picture.rgba[(static_cast<std::size_t>(y) * picture.width + x) * 4 + 3] > 127) {
                s.left = std::min(s.left, x), s.right = std::max(s.right, x);
                s.top = std::min(s.top, y), s.bottom = std::max(s.bottom, y);
            }
    return s;
}
// Takes y from the top and flips it for AtScreenPoint, which counts from the bottom: row 120 of a
// 512-pixel picture is passed as 391.
Rgba Pixel(const Lumek::Image& picture, int x, int y) { return AtScreenPoint(picture, x, picture.height - 1 - y); }

using ModelSnapshotTest = OwnPlayerTest;

// A 2x2 quad facing glTF +Z: its picture red at the top left, green at the top
// right and blue below; base colour factor (1, 1, 0.5, 1); the skin shader named.
std::vector<std::uint8_t> TexturedQuad() {
    Lumek::Image picture{8, 8, {}};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Rows run from the top, so y < 4 is the upper half.
            const bool top = y < 4, left = x < 4;
            picture.rgba.insert(picture.rgba.end(), {std::uint8_t(top && left ? 255 : 0),
                                                     std::uint8_t(top && !left ? 255 : 0),
                                                     std::uint8_t(top ? 0 : 255), 255});
        }
    Lumek::Testing::GltfFixture gltf;
    // The corners run counter-clockwise from the bottom left as seen from +Z, which makes that
    // side the front in glTF.
    const int positions = gltf.AddFloats({-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0}, TINYGLTF_TYPE_VEC3);
    // In glTF, v = 0 is the top row of the picture, so the two lower corners come first with v =
    // 1. Swapping them would turn the picture upside down.
    const int uvs = gltf.AddFloats({0, 1, 1, 1, 1, 0, 0, 0}, TINYGLTF_TYPE_VEC2);
    const int indices = gltf.AddUnsignedShorts({0, 1, 2, 0, 2, 3}, TINYGLTF_TYPE_SCALAR);
    const int texture = gltf.AddTexture(Lumek::PngEncoder().Encode(picture), "image/png");
    tinygltf::Material material;
    material.pbrMetallicRoughness.baseColorTexture.index = texture;
    // The factor halves only blue: 255 x 0.5 is 127.5, which the test below expects as 128.
    material.pbrMetallicRoughness.baseColorFactor = {1, 1, 0.5, 1};
    material.extras = tinygltf::Value(tinygltf::Value::Object{{"shader", tinygltf::Value(std::string("Lumek/Unlit-Skin"))}});
    gltf.model.materials.push_back(material);
    // The material was appended last, so its index is the size less one.
    const int mesh = gltf.AddMesh("Quad", positions, indices, static_cast<int>(gltf.model.materials.size()) - 1);
    // AddMesh is given positions and indices only; the texture coordinates are attached to its
    // primitive afterwards.
    gltf.model.meshes[mesh].primitives[0].attributes["TEXCOORD_0"] = uvs;
    gltf.model.nodes[gltf.AddNode("Quad")].mesh = mesh;
    return gltf.Glb();
}

TEST_F(ModelSnapshotTest, FrontFacesTheViewerUnlitUprightAndUnmirrored) {
    const Lumek::Image picture = ModelSnapshot::Render(TexturedQuad(), "quad.glb", {});
    SaveForInspection(picture, "snapshot-quad");
    // The quad spans 1/1.1 of the view: pixels about 23 to 488.
    EXPECT_EQ(Pixel(picture, 120, 120), (Rgba{255, 0, 0, 255})) << "red at the top left";
    // The sampled points lie well inside the coloured areas, which meet near pixel 256, so
    // filtering at the borders does not reach them.
    EXPECT_EQ(Pixel(picture, 390, 120), (Rgba{0, 255, 0, 255})) << "green at the top right";
    EXPECT_EQ(Pixel(picture, 256, 390), (Rgba{0, 0, 128, 255})) << "blue times the base colour factor";
    // Pixels 8 and 503 lie in the margin around the quad, which is (512 - 512 / 1.1) / 2, about 23
    // pixels wide.
    EXPECT_EQ(Pixel(picture, 8, 8).a, 0) << "transparent around it";
    EXPECT_EQ(Pixel(picture, 503, 503).a, 0);
}

TEST_F(ModelSnapshotTest, GrownBoundsJustFillTheView) {
    if (!SamplesPresent()) GTEST_SKIP() << "no glTF samples in the test data";
    // SimpleSkin at rest is a flat 1 x 2 strip: its height fills 1/1.1 of the
    // view, centred.
    const Lumek::Image picture = ModelSnapshot::Render(Sample("SimpleSkin/SimpleSkin.gltf"), "SimpleSkin", {});
    const Silhouette s = Drawn(picture);
    // 512 / 1.1 is about 465 rows, and the strip is half as wide, about 233 columns. The tolerance
    // of 2 allows for edge pixels that fall on either side of the alpha threshold.
    EXPECT_NEAR(s.bottom - s.top + 1, 512 / 1.1, 2.0);
    EXPECT_NEAR(s.right - s.left + 1, 512 / 1.1 / 2, 2.0);
    // Pixels 0 to 511 have their middle at 255.5, not 256.
    EXPECT_NEAR((s.top + s.bottom) / 2.0, 255.5, 1.5);
    EXPECT_NEAR((s.left + s.right) / 2.0, 255.5, 1.5);

    // A wide view: the height still limits, so the strip keeps its size.
    ModelSnapshotOptions wide;
    // Only the width changes; the height keeps its default of 512.
    wide.width = 1024;
    const Silhouette w = Drawn(ModelSnapshot::Render(Sample("SimpleSkin/SimpleSkin.gltf"), "SimpleSkin", wide));
    EXPECT_NEAR(w.bottom - w.top + 1, 512 / 1.1, 2.0);
    // The middle of columns 0 to 1023.
    EXPECT_NEAR((w.left + w.right) / 2.0, 511.5, 1.5);
}

TEST_F(ModelSnapshotTest, ClipsAreChosenByName) {
    if (!SamplesPresent()) GTEST_SKIP() << "no glTF samples in the test data";
    const auto model = Sample("CesiumMan/CesiumMan.glb");
    ModelSnapshotOptions named;
    named.clip = "animation0";
    named.time = 1.0f;
    ModelSnapshotOptions first;
    first.time = 1.0f;
    // The model's single clip is animation0, as the message further down lists, so leaving the
    // name out must pick the same one.
    EXPECT_EQ(ModelSnapshot::Render(model, "CesiumMan", named).rgba,
              ModelSnapshot::Render(model, "CesiumMan", first).rgba);
    EXPECT_NE(ModelSnapshot::Render(model, "CesiumMan", first).rgba, ModelSnapshot::Render(model, "CesiumMan", {}).rgba)
        << "the time poses the model";

    named.clip = "Dance";
    // A try block instead of EXPECT_THROW, because the message matters too: it has to name the
    // clips that exist. FAIL records the failure and returns, so the catch below does not swallow
    // it.
    try {
        ModelSnapshot::Render(model, "CesiumMan", named);
        FAIL() << "no such clip";
    } catch (const Lumek::ArgumentException& failure) {
        EXPECT_NE(std::string(failure.what()).find("no animation named 'Dance' (it has: animation0)"),
                  std::string::npos)
            << failure.what();
    }
}

TEST_F(ModelSnapshotTest, RefusesWhatItCannotDraw) {
    Lumek::Testing::GltfFixture empty;
    empty.AddNode("Nothing");
    // A readable model whose one node has no mesh is an argument error, while bytes that are no
    // model at all give a ModelError.
    EXPECT_THROW(ModelSnapshot::Render(empty.Glb(), "empty.glb", {}), Lumek::ArgumentException);
    const std::string text = "not a model";
    EXPECT_THROW(ModelSnapshot::Render(std::vector<std::uint8_t>(text.begin(), text.end()), "text.glb", {}),
                 Lumek::ModelError);
}

struct GoldenCase {
    const char* name;
    const char* model;
    float time;
};
// GoogleTest finds this by its name and uses it to print the parameter. Without it, the raw bytes
// of the struct would be shown, pointers included.
void PrintTo(const GoldenCase& c, std::ostream* out) { *out << c.name; }

class GoldenSnapshotTest : public ModelSnapshotTest, public ::testing::WithParamInterface<GoldenCase> {};

// Against tests/expected/<name>.png: at most 0.5% of the pixels may differ by
// more than 8 levels in a channel. LUMEK_REFRESH_EXPECTED=1 writes the
// pictures anew (scripts/refresh-expected.sh); look at them before committing.
TEST_P(GoldenSnapshotTest, MatchesTheExpectedPicture) {
    // Comes before the refresh branch, so a refresh without the samples leaves the expected
    // pictures as they are.
    if (!SamplesPresent()) GTEST_SKIP() << "no glTF samples in the test data";
    ModelSnapshotOptions options;
    options.time = GetParam().time;
    const Lumek::Image picture = ModelSnapshot::Render(Sample(GetParam().model), GetParam().model, options);
    // Saved before the comparison, so the picture that the failure message points to exists.
    SaveForInspection(picture, GetParam().name);
    const std::string expectedPath = std::string(LUMEK_SOURCE_DIR) + "/tests/expected/" + GetParam().name + ".png";
    if (const char* refresh = std::getenv("LUMEK_REFRESH_EXPECTED"); refresh && std::string(refresh) == "1") {
        Lumek::Files::WriteAllBytesAtomic(expectedPath, Lumek::PngEncoder().Encode(picture));
        // Skipping keeps a refresh run from being reported as a passed comparison.
        GTEST_SKIP() << "wrote " << expectedPath;
    }
    const Lumek::Image expected = Lumek::DecodeImage(Lumek::Files::ReadAllBytes(expectedPath));
    // These must stop the test: the loop below indexes the expected pixels by the size of the
    // drawn picture and would run past the end of a smaller one.
    ASSERT_EQ(expected.width, picture.width);
    ASSERT_EQ(expected.height, picture.height);
    std::size_t off = 0;
    for (std::size_t i = 0; i < picture.rgba.size(); i += 4)
        for (int c = 0; c < 4; ++c)
            if (std::abs(int(picture.rgba[i + c]) - int(expected.rgba[i + c])) > 8) {
                // Leaving the channel loop counts a pixel once, however many of its channels
                // differ.
                ++off;
                break;
            }
    const std::size_t pixels = picture.rgba.size() / 4;
    // The division rounds down: a 512 x 512 picture has 262144 pixels, of which 1310 may differ.
    EXPECT_LE(off, pixels / 200) << off << " of " << pixels << " pixels differ; see build/test-output/preview/"
                                 << GetParam().name << ".png";
}

INSTANTIATE_TEST_SUITE_P(Samples, GoldenSnapshotTest,
                         ::testing::Values(GoldenCase{"render-CesiumMan-rest", "CesiumMan/CesiumMan.glb", 0.0f},
                                           GoldenCase{"render-CesiumMan-1s", "CesiumMan/CesiumMan.glb", 1.0f},
                                           GoldenCase{"render-RiggedSimple-rest", "RiggedSimple/RiggedSimple.glb", 0.0f},
                                           GoldenCase{"render-RiggedSimple-1s", "RiggedSimple/RiggedSimple.glb", 1.0f},
                                           GoldenCase{"render-SimpleSkin-rest", "SimpleSkin/SimpleSkin.gltf", 0.0f},
                                           GoldenCase{"render-SimpleSkin-2s", "SimpleSkin/SimpleSkin.gltf", 2.0f}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             // GoogleTest allows no dashes in parameter names, so
                             // "render-CesiumMan-rest" becomes "renderCesiumManrest". The names
                             // must stay distinct without them.
                             std::erase(name, '-');
                             return name;
                         });

}  // namespace
}  // namespace LumekAvatar::Testing
