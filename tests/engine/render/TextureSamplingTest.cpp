// How pictures made at run time are sampled: trilinear and clamped, with
// their mipmaps following every change of pixels or settings.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "RenderFixture.h"
#include "engine/image/PngEncoder.h"
#include "support/Checkerboard.h"

namespace Lumek::Testing {
namespace {

// A 2 x 2 quad in the middle of a 128 x 128 view, seen from `distance`:
// from 1 it fills the view, from 7.3 it covers about 17 pixels, so that a
// 256-texel picture on it is minified about 15 times.
class TextureSamplingTest : public RenderTest {
protected:
    Image Show(const std::shared_ptr<Texture2D>& texture, float distance, float uvEnd = 1) {
        if (!_camera) {
            _camera = &MakeCamera("eye", {0, 0, 0}, 128, 128);
            _camera->fieldOfView = 90;
            _quad = &MakeQuad("quad", {-1, -1}, {1, 1}, 0, ColourMaterial(glm::vec4(1)));
        }
        _camera->GetTransform().SetLocalPosition({0, 0, -distance});
        _quad->sharedMesh->uv = {{0, uvEnd}, {uvEnd, 0}, {uvEnd, uvEnd}, {0, 0}};  // QuadMesh's corner order
        _quad->sharedMaterial()->mainTexture = texture;
        return RenderAndRead(*_camera);
    }
    // The pixels well inside the far quad.
    static int FarthestFromGrey(const Image& picture) { return Testing::FarthestFromGrey(picture, 57, 57, 71, 71); }

private:
    Camera* _camera = nullptr;
    MeshRenderer* _quad = nullptr;
};

std::shared_ptr<Texture2D> Loaded(const Image& picture) {
    auto texture = std::make_shared<Texture2D>(2, 2);
    EXPECT_TRUE(texture->LoadImage(PngEncoder().Encode(picture)));
    return texture;
}

// White only in the bottom right quarter of its 4 x 4 texels.
Image BottomRightWhite() {
    Image picture{4, 4, {}};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            const std::uint8_t shade = row >= 2 && column >= 2 ? 255 : 0;
            picture.rgba.insert(picture.rgba.end(), {shade, shade, shade, 255});
        }
    return picture;
}

TEST_F(TextureSamplingTest, LoadedPicturesAreTrilinearAndClamped) {
    EXPECT_LE(FarthestFromGrey(Show(Loaded(Checkerboard(256, 256)), 7.3f)), 8) << "minified through mipmaps";
    // UVs to 2: at u = v = 1.5 a clamped picture shows its bottom right texel;
    // repeated or mirrored it would show the blend at its middle.
    const Image past = Show(Loaded(BottomRightWhite()), 1, 2);
    EXPECT_EQ(At(past, 96, 96), (Rgba{255, 255, 255, 255}));
}

TEST_F(TextureSamplingTest, APictureReplacedAtRunTimeKeepsItsMipmapsCurrent) {
    Image red{256, 256, {}};
    for (int i = 0; i < 256 * 256; ++i) red.rgba.insert(red.rgba.end(), {255, 0, 0, 255});
    auto texture = Loaded(red);
    ASSERT_EQ(At(Show(texture, 7.3f), 64, 64), (Rgba{255, 0, 0, 255}));
    struct Case {
        const char* name;
        int width, height;
    };
    const Case cases[] = {{"the same size", 256, 256}, {"another size, not a power of two", 250, 170}};
    for (const Case& c : cases) {
        ASSERT_TRUE(texture->LoadImage(PngEncoder().Encode(Checkerboard(c.width, c.height))));
        EXPECT_LE(FarthestFromGrey(Show(texture, 7.3f)), 8) << c.name << ": no mipmaps left of the picture before";
    }
}

TEST_F(TextureSamplingTest, SettingsChangedAfterADrawApplyAtTheNext) {
    auto texture = Loaded(Checkerboard(256, 256));
    texture->settings.mipmaps = Gl::MipmapFilter::None;
    EXPECT_GE(FarthestFromGrey(Show(texture, 7.3f)), 64) << "without mipmaps the squares alias";
    texture->settings.mipmaps = Gl::MipmapFilter::Linear;
    EXPECT_LE(FarthestFromGrey(Show(texture, 7.3f)), 8) << "the chain is made when first wanted";

    auto corner = Loaded(BottomRightWhite());
    corner->settings.wrapU = corner->settings.wrapV = Gl::TextureWrap::Repeat;
    const int repeated = At(Show(corner, 1, 2), 96, 96).r;
    EXPECT_TRUE(repeated > 32 && repeated < 112) << repeated << ": repeated, the blend at the middle";
}

}  // namespace
}  // namespace Lumek::Testing
