/*
 * Checks textures by drawing them and reading the pixels back. Show stretches one texture over a
 * small offscreen target, and the tests compare the returned picture at chosen points; row 0 is
 * the top both in the source bytes and in the picture. The tests for refused sizes draw nothing
 * and run the constructor and Update over one shared list of sizes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "GlFixture.h"
#include "engine/render/gl/GlError.h"
#include "engine/render/gl/GlMesh.h"
#include "engine/render/gl/GlTexture.h"

namespace Lumek::Gl::Testing {
namespace {

class GlTextureTest : public GlFixture {
protected:
    // The texture over the whole of a 64x64 target on a transparent clear.
    Picture Show(const GlTexture& texture) {
        GlRenderTarget target(64, 64, 1);
        target.Bind();
        Device().Clear(glm::vec4(0.0f), true, true);
        // The call below sets no matrices, so these corners at -1 and 1 reach the edges of the
        // target only while the defaults of DrawCall leave positions as they are.
        GlMesh panel(Rectangle({-1.0f, -1.0f}, {1.0f, 1.0f}, 0.0f));
        DrawCall call;
        call.mesh = &panel;
        call.program = Unlit();
        call.texture = texture.Id();
        Device().Draw(call);
        return ReadBack(target);
    }
};

// Four texels, top row first: red, green / blue, white. Near the texel
// centres (the middle of each quarter of the target) linear filtering
// blends in at most 1/32 of the neighbours.
TEST_F(GlTextureTest, PictureShowsUprightAndUnmirrored) {
    const std::vector<std::uint8_t> quarters = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    GlTexture texture(2, 2, quarters.data());
    const Picture picture = Show(texture);
    // The centre of pixel 16 lies 1/64 of a texel past the texel centre on each axis. Red
    // therefore keeps about 63/64 squared of its 255, near 247, and the tolerance of 8 covers that
    // loss.
    EXPECT_TRUE(Near(picture.At(16, 16), Rgba{255, 0, 0, 255}, 8)) << picture.At(16, 16);
    EXPECT_TRUE(Near(picture.At(48, 16), Rgba{0, 255, 0, 255}, 8)) << picture.At(48, 16);
    EXPECT_TRUE(Near(picture.At(16, 48), Rgba{0, 0, 255, 255}, 8)) << picture.At(16, 48);
    EXPECT_TRUE(Near(picture.At(48, 48), Rgba{255, 255, 255, 255}, 8)) << picture.At(48, 48);
}

TEST_F(GlTextureTest, TopHalfRedShowsInTheTopHalf) {
    std::vector<std::uint8_t> halves;
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column) {
            const bool top = row < 4;
            halves.insert(halves.end(), {std::uint8_t(top ? 255 : 0), 0, std::uint8_t(top ? 0 : 255), 255});
        }
    GlTexture texture(8, 8, halves.data());
    const Picture picture = Show(texture);
    // Each texel covers 8 pixels. The last red row has its centre at 3.5 * 8 = 28 and the first
    // blue row at 36, so pixel rows 0 to 27 are pure red. The exact count also needs sampling that
    // does not wrap at the edge, or the top rows would take in blue from the bottom.
    EXPECT_EQ(picture.Count([](const Rgba& p) { return p == Rgba{255, 0, 0, 255}; }), 64 * 28)
        << "the rows near the middle blend, the rest is red above";
    // Walking diagonals checks a different column in every row.
    for (int y = 0; y < 28; ++y) EXPECT_EQ(picture.At(y, y), (Rgba{255, 0, 0, 255})) << "row " << y;
    for (int y = 36; y < 64; ++y) EXPECT_EQ(picture.At(63 - y, y), (Rgba{0, 0, 255, 255})) << "row " << y;
}

TEST_F(GlTextureTest, UpdateReplacesAndResizes) {
    GlTexture texture(4, 4, nullptr);
    const std::vector<std::uint8_t> green = {0, 255, 0, 255, 0, 255, 0, 255};
    texture.Update(2, 1, green.data());
    EXPECT_EQ(texture.Width(), 2);
    EXPECT_EQ(texture.Height(), 1);
    const Picture resized = Show(texture);
    // A single texel row must fill the whole height, so a point near the bottom is green too.
    EXPECT_EQ(resized.At(5, 60), (Rgba{0, 255, 0, 255}));

    const std::vector<std::uint8_t> blueLeft = {0, 0, 255, 255, 0, 255, 0, 255};
    // The size stays 2x1 this time, so only the contents may change.
    texture.Update(2, 1, blueLeft.data());
    const Picture same = Show(texture);
    // The texel centres lie at x = 16 and x = 48. Points outside that span are not blended, which
    // allows exact comparison.
    EXPECT_EQ(same.At(5, 30), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(same.At(60, 30), (Rgba{0, 255, 0, 255}));
}

TEST_F(GlTextureTest, NullPixelsAreTransparentBlack) {
    GlTexture texture(3, 3, nullptr);
    // Null pixels must give defined contents, while OpenGL itself leaves a texture allocated
    // without data undefined.
    EXPECT_EQ(Show(texture).At(32, 32), (Rgba{0, 0, 0, 0}));
}

class GlBadTextureSizeTest : public GlTextureTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(GlBadTextureSizeTest, IsRefused) {
    EXPECT_THROW(GlTexture(GetParam().first, GetParam().second, nullptr), GlError);
}

TEST_P(GlBadTextureSizeTest, IsRefusedOnUpdateAndKeepsTheOldSize) {
    GlTexture texture(2, 2, nullptr);
    // Update has to reject the size before it stores anything, or the getters below would report
    // the refused values.
    EXPECT_THROW(texture.Update(GetParam().first, GetParam().second, nullptr), GlError);
    EXPECT_EQ(texture.Width(), 2);
    EXPECT_EQ(texture.Height(), 2);
}

// Zero and 1 << 20 (1048576) are tried on one axis at a time with a valid 1 on the other, so a
// check that covers only width or only height fails.
INSTANTIATE_TEST_SUITE_P(Sizes, GlBadTextureSizeTest,
                         ::testing::Values(std::pair{0, 1}, std::pair{1, 0}, std::pair{-1, -1},
                                           std::pair{1 << 20, 1}, std::pair{1, 1 << 20}));

}  // namespace
}  // namespace Lumek::Gl::Testing
