#include <gtest/gtest.h>

#include "GlFixture.h"
#include "engine/render/gl/GlError.h"
#include "engine/render/gl/GlMesh.h"
#include "engine/render/gl/GlTexture.h"

namespace Lumek::Gl::Testing {
namespace {

class GlRenderTargetTest : public GlFixture {
protected:
    // Draws a rectangle of one colour (identity matrices: positions are clip coordinates).
    void Fill(glm::vec2 low, glm::vec2 high, glm::vec4 colour) {
        // The mesh lives only for this call, so the draw has to be issued before it goes out of
        // scope. The caller must have bound a target.
        GlMesh mesh(Rectangle(low, high, 0.0f));
        DrawCall call;
        call.mesh = &mesh;
        call.program = Unlit();
        call.color = colour;
        Device().Draw(call);
    }
};

struct ClearCase {
    int samples;
    Rgba colour;  // what to clear to, in bytes
    friend void PrintTo(const ClearCase& c, std::ostream* out) { *out << c.samples << " samples, " << c.colour; }
};

class GlClearTest : public GlRenderTargetTest, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(GlClearTest, ClearColourReadsBackExactly) {
    const ClearCase& c = GetParam();
    GlRenderTarget target(5, 3, c.samples);
    target.Bind();
    // Bytes become fractions and must come back unchanged: 51 / 255 = 0.2, which is stored as 51
    // again.
    Device().Clear(glm::vec4(c.colour.r, c.colour.g, c.colour.b, c.colour.a) / 255.0f, true, true);
    const Picture picture = ReadBack(target);
    // All 5 * 3 = 15 pixels must match, so an error in a single row or column shows.
    EXPECT_EQ(picture.Count([&](const Rgba& p) { return p == c.colour; }), 15) << "first pixel " << picture.At(0, 0);
}

// The cases with four samples also check that averaging equal samples keeps the colour exact.
INSTANTIATE_TEST_SUITE_P(Colours, GlClearTest,
                         ::testing::Values(ClearCase{1, {0, 0, 0, 0}}, ClearCase{1, {255, 255, 255, 255}},
                                           ClearCase{1, {1, 2, 3, 4}}, ClearCase{1, {51, 102, 153, 204}},
                                           ClearCase{1, {254, 128, 127, 1}}, ClearCase{4, {51, 102, 153, 204}},
                                           ClearCase{4, {0, 0, 0, 0}}));

TEST_F(GlRenderTargetTest, ClearLeavesTheUnaskedBufferAlone) {
    GlRenderTarget target(4, 4, 1);
    target.Bind();
    Device().Clear(glm::vec4(1.0f, 0.0f, 0.0f, 1.0f), true, true);
    // The first flag is false, so the green must not reach the colour buffer and the red from the
    // clear before stays.
    Device().Clear(glm::vec4(0.0f, 1.0f, 0.0f, 1.0f), false, true);
    EXPECT_EQ(ReadBack(target).At(0, 0), (Rgba{255, 0, 0, 255}));
}

// Drawing limited to an area leaves GL's scissor box on after the device's
// limit is lifted; the resolve of the whole target must not be clipped by it.
TEST_F(GlRenderTargetTest, AResolveAfterALimitedDrawCoversTheWholeTarget) {
    GlRenderTarget target(8, 8, 4);
    target.Bind();
    Device().Clear(glm::vec4(1.0f, 0.0f, 0.0f, 1.0f), true, true);
    Device().LimitTo(PixelRect{0, 0, 2, 2});
    Fill({-1.0f, -1.0f}, {1.0f, 1.0f}, glm::vec4(0.0f, 1.0f, 0.0f, 1.0f));
    Device().LimitTo(std::nullopt);
    const Picture picture = ReadBack(target);
    EXPECT_EQ(picture.Count([](const Rgba& p) { return p == Rgba{0, 255, 0, 255}; }), 4);
    EXPECT_EQ(picture.Count([](const Rgba& p) { return p == Rgba{255, 0, 0, 255}; }), 60);
}

// An odd size, so that a flip that swaps rows in pairs or ignores the middle
// row shows, and a shape in one corner, so that a mirror in x shows.
TEST_F(GlRenderTargetTest, ReadBackIsTopRowFirst) {
    GlRenderTarget target(7, 5, 1);
    target.Bind();
    Device().Clear(glm::vec4(0.0f, 0.0f, 0.0f, 1.0f), true, true);
    // The top row only: y from 0.6 to 1 in clip space covers the top fifth.
    Fill({-1.0f, 0.6f}, {1.0f, 1.0f}, glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
    // The left column only.
    Fill({-1.0f, -1.0f}, {-1.0f + 2.0f / 7.0f, 0.6f}, glm::vec4(0.0f, 0.0f, 1.0f, 1.0f));
    // Upside down, the red row would land at y = 4; mirrored, the blue column would land at x = 6,
    // which must stay black.
    const Picture picture = ReadBack(target);
    for (int x = 0; x < 7; ++x) EXPECT_EQ(picture.At(x, 0), (Rgba{255, 0, 0, 255})) << "x " << x;
    for (int y = 1; y < 5; ++y) {
        EXPECT_EQ(picture.At(0, y), (Rgba{0, 0, 255, 255})) << "y " << y;
        EXPECT_EQ(picture.At(6, y), (Rgba{0, 0, 0, 255})) << "y " << y;
    }
}

struct SamplesCase {
    int requested;
    bool multisampled;
    friend void PrintTo(const SamplesCase& c, std::ostream* out) { *out << c.requested << " samples asked"; }
};

class GlSamplesTest : public GlRenderTargetTest, public ::testing::WithParamInterface<SamplesCase> {};

// A slanted edge: multisampling gives it pixels between the two colours, a
// single sample gives none.
TEST_P(GlSamplesTest, SampleCountClampsAndResolves) {
    const SamplesCase& c = GetParam();
    GlRenderTarget target(32, 32, c.requested);
    // Requests of 0 and 1 both mean a single sample. Above that only a range is checked, because
    // GL may give more samples than asked for and the request of 64 may exceed the machine's
    // limit.
    if (c.multisampled) {
        EXPECT_GT(target.Samples(), 1);
        EXPECT_LE(target.Samples(), Context().MaxSamples());
    } else {
        EXPECT_EQ(target.Samples(), 1);
    }
    target.Bind();
    Device().Clear(glm::vec4(0.0f, 0.0f, 0.0f, 1.0f), true, true);
    MeshData wedge;
    // The wedge covers 2 * 1.9 / 2 = 1.9 of the 4 square units of clip space, about 486 of 1024
    // pixels, so the bound of 300 below leaves room for the edge. The edge crosses all 32 columns
    // at a slope of 0.95, so it cuts pixels at varying places.
    wedge.positions = {{-1.0f, -1.0f, 0.0f}, {1.0f, -1.0f, 0.0f}, {-1.0f, 0.9f, 0.0f}};
    wedge.submeshIndices = {{0, 1, 2}};
    GlMesh mesh(wedge);
    DrawCall call;
    call.mesh = &mesh;
    call.program = Unlit();
    Device().Draw(call);
    const Picture picture = ReadBack(target);
    // White on black makes the red channel a measure of coverage: a value between 0 and 255 is a
    // pixel partly covered.
    const int between = picture.Count([](const Rgba& p) { return p.r > 0 && p.r < 255; });
    const int white = picture.Count([](const Rgba& p) { return p.r == 255; });
    EXPECT_GT(white, 300);
    if (c.multisampled) {
        EXPECT_GE(between, 20);
    } else {
        EXPECT_EQ(between, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Requests, GlSamplesTest,
                         ::testing::Values(SamplesCase{0, false}, SamplesCase{1, false}, SamplesCase{2, true},
                                           SamplesCase{4, true}, SamplesCase{8, true}, SamplesCase{64, true}));

// A target drawn as a texture on a panel with glTF UVs shows upright, like a picture.
TEST_F(GlRenderTargetTest, TargetTextureShowsUprightOnAPanel) {
    GlRenderTarget source(8, 8, 4);
    source.Bind();
    Device().Clear(glm::vec4(0.0f, 0.0f, 1.0f, 1.0f), true, true);
    Fill({-1.0f, 0.0f}, {0.0f, 1.0f}, glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));  // top left red
    // Brings the multisampled drawing into the texture that the panel samples below, so it must
    // come after the last draw into source.
    source.Resolve();

    GlRenderTarget screen(16, 16, 1);
    // Binding the screen also takes source off as the drawing target; GL leaves sampling a texture
    // undefined while it is being drawn to.
    screen.Bind();
    Device().Clear(glm::vec4(0.0f), true, true);
    GlMesh panel(Rectangle({-1.0f, -1.0f}, {1.0f, 1.0f}, 0.0f));
    DrawCall call;
    call.mesh = &panel;
    call.program = Unlit();
    call.texture = source.ColorTexture();
    Device().Draw(call);
    const Picture picture = ReadBack(screen);
    // Red should fill columns and rows 0 to 7. The two blue pixels, top right and bottom left,
    // tell a mirrored or upside-down panel from an upright one.
    EXPECT_EQ(picture.At(3, 3), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(picture.At(12, 3), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(picture.At(3, 12), (Rgba{0, 0, 255, 255}));
}

class GlBadTargetSizeTest : public GlRenderTargetTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(GlBadTargetSizeTest, IsRefused) {
    EXPECT_THROW(GlRenderTarget(GetParam().first, GetParam().second, 1), GlError);
}

// Zero and negative sizes are tried, and 1 << 20 = 1048576 on one side with 1 on the other. That
// is only about a million pixels, so the refusal has to come from the length of a side and not
// from the area.
INSTANTIATE_TEST_SUITE_P(Sizes, GlBadTargetSizeTest,
                         ::testing::Values(std::pair{0, 10}, std::pair{10, 0}, std::pair{-4, 4},
                                           std::pair{1 << 20, 1}, std::pair{1, 1 << 20}));

}  // namespace
}  // namespace Lumek::Gl::Testing
