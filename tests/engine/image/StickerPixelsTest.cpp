// The picture operations an animated sticker is made with: crop boxes,
// scaling, background colours.
#include "engine/image/ImageCompositing.h"
#include "engine/image/ImageResampler.h"
#include "engine/image/PixelBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace Lumek {
namespace {

// Repeats the colour's four bytes width * height times, so Filled(20, 10, ...) holds 800 bytes.
// The tests use it for blank canvases and for expected results alike. A zero width or height gives
// an image without pixels.
Image Filled(int width, int height, Rgba colour)
{
    Image image{width, height, {}};
    for (int i = 0; i < width * height; ++i)
        image.rgba.insert(image.rgba.end(), {colour.r, colour.g, colour.b, colour.a});
    return image;
}

// Rows are stored one after another without padding, four bytes a pixel: in a picture 8 wide,
// pixel (5, 4) starts at byte (4 * 8 + 5) * 4 = 148. Coordinates are not checked, and an x past
// the width reads from the next row.
Rgba At(const Image& image, int x, int y)
{
    const std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Replaces all four bytes at the offset At reads from; nothing is blended, so a pixel can be given
// colour and zero alpha.
void Set(Image& image, int x, int y, Rgba colour)
{
    std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
    p[0] = colour.r, p[1] = colour.g, p[2] = colour.b, p[3] = colour.a;
}

TEST(PixelBox, NonTransparentBoundsHoldEveryPixelWithAnyAlpha)
{
    Image image = Filled(20, 10, {0, 0, 0, 0});
    EXPECT_TRUE(NonTransparentBounds(image).Empty());
    Set(image, 3, 7, {0, 0, 0, 1});  // faintest coverage still counts
    Set(image, 15, 2, {9, 9, 9, 255});
    // A box is x, y, width, height. Columns 3 to 15 make a width of 13 and rows 2 to 7 a height of
    // 6, so both end pixels are counted.
    EXPECT_EQ(NonTransparentBounds(image), (PixelBox{3, 2, 13, 6}));
    // Grown by a margin, clipped to the picture.
    EXPECT_EQ(NonTransparentBounds(image).Grown(4, 20, 10), (PixelBox{0, 0, 20, 10}));
    // One pixel on every side still fits in the picture, so nothing is clipped: the corner moves
    // by 1 and each size grows by 2.
    EXPECT_EQ(NonTransparentBounds(image).Grown(1, 20, 10), (PixelBox{2, 1, 15, 8}));
    // An empty box must add nothing. Taken as a point at the origin, it would stretch the result
    // to {0, 0, 7, 7}.
    EXPECT_EQ((PixelBox{}).Union({5, 5, 2, 2}), (PixelBox{5, 5, 2, 2}));
    // The union is the smallest box around both, the gap between them included: the far edges lie
    // at 5 + 2 = 7.
    EXPECT_EQ((PixelBox{0, 0, 2, 2}).Union({5, 5, 2, 2}), (PixelBox{0, 0, 7, 7}));
}

TEST(PixelBox, CropAndPlaceMoveThePixelsUnchanged)
{
    Image image = Filled(8, 6, {0, 0, 0, 0});
    Set(image, 5, 4, {1, 2, 3, 4});
    // The crop's corner (4, 3) becomes the origin, so the pixel at (5, 4) is found at (1, 1) in
    // the 3 by 2 part.
    const Image part = Crop(image, {4, 3, 3, 2});
    EXPECT_EQ(part.width, 3);
    EXPECT_EQ(At(part, 1, 1), (Rgba{1, 2, 3, 4}));
    // The part's corner goes to (6, 8) on a 10 by 10 canvas, which takes its pixel (1, 1) to (7,
    // 9), in the last row.
    const Image placed = Placed(part, 10, 10, 6, 8);  // the bottom row falls off
    EXPECT_EQ(At(placed, 7, 9), (Rgba{1, 2, 3, 4}));
    // A box of a single pixel shows that the rest of the canvas is fully transparent.
    EXPECT_EQ(NonTransparentBounds(placed), (PixelBox{7, 9, 1, 1}));
}

// One text and what the parser must return for it; nullopt means the text has to be refused.
struct ColourTextCase {
    std::string text;
    std::optional<Rgba> colour;
};

class HexColour : public ::testing::TestWithParam<ColourTextCase> {};

TEST_P(HexColour, ReadsSixOrEightDigits)
{
    EXPECT_EQ(ParseHexColour(GetParam().text), GetParam().colour);
}

// Each pair of digits is one channel, in either case: A5 is 165 and a final 80 is alpha 128, while
// six digits mean alpha 255. A missing #, a wrong digit count, a non-hex letter or a trailing
// space refuses the whole text. Tests are named by index because GoogleTest names can't hold
// characters such as #.
INSTANTIATE_TEST_SUITE_P(Texts, HexColour,
                         ::testing::Values(ColourTextCase{"#FFA500", Rgba{255, 165, 0, 255}},
                                           ColourTextCase{"#ffa50080", Rgba{255, 165, 0, 128}},
                                           ColourTextCase{"#00000000", Rgba{0, 0, 0, 0}},
                                           ColourTextCase{"#FFF", std::nullopt},
                                           ColourTextCase{"FFA500", std::nullopt},
                                           ColourTextCase{"#FFA5001", std::nullopt},
                                           ColourTextCase{"#GG0000", std::nullopt},
                                           ColourTextCase{"#FFA500 ", std::nullopt},
                                           ColourTextCase{"", std::nullopt}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// The name becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores.
struct OverCase {
    std::string name;
    Rgba pixel;
    Rgba background;
    Rgba result;
};

class CompositeOverCase : public ::testing::TestWithParam<OverCase> {};

// CompositeOver changes the image in place, so the pixel is read back from the same image.
TEST_P(CompositeOverCase, PutsTheColourUnderThePicture)
{
    Image image = Filled(1, 1, GetParam().pixel);
    CompositeOver(image, GetParam().background);
    EXPECT_EQ(At(image, 0, 0), GetParam().result);
}

// In BothHalf the result's alpha is 128 + 128 * 127 / 255, about 191.75, stored as 192. Red is 255
// * 128 / 191.75 = 170 and blue 255 * 63.75 / 191.75 = 85: colours are divided by the new alpha
// and stay straight. With both alphas zero there is nothing to divide by, and the result is all
// zeros, without the background's 40s.
INSTANTIATE_TEST_SUITE_P(
    Pixels, CompositeOverCase,
    ::testing::Values(OverCase{"TransparentShowsTheBackground", {0, 0, 0, 0}, {255, 255, 255, 255}, {255, 255, 255, 255}},
                      OverCase{"OpaqueHidesIt", {95, 59, 34, 255}, {255, 255, 255, 255}, {95, 59, 34, 255}},
                      OverCase{"HalfCoveredBlends", {200, 0, 0, 128}, {0, 0, 200, 255}, {100, 0, 100, 255}},
                      OverCase{"TranslucentBackground", {0, 0, 0, 0}, {10, 20, 30, 128}, {10, 20, 30, 128}},
                      OverCase{"BothHalf", {255, 0, 0, 128}, {0, 0, 255, 128}, {170, 0, 85, 192}},
                      OverCase{"BothTransparent", {0, 0, 0, 0}, {40, 40, 40, 0}, {0, 0, 0, 0}}),
    [](const auto& info) { return info.param.name; });

// An opaque white disc on a transparent background, enlarged: edge pixels
// become partly transparent but stay white. Filtering straight colour would
// pull them towards the black under the transparent pixels.
TEST(Resample, EdgesKeepTheirColourWhenEnlarged)
{
    Image disc = Filled(16, 16, {0, 0, 0, 0});
    // The centre of 16 pixels lies at 7.5, between two pixels. A radius of 6 leaves a transparent
    // margin around the disc.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (std::hypot(x - 7.5, y - 7.5) < 6)
                Set(disc, x, y, {255, 255, 255, 255});
    const Image large = Resample(disc, 40, 40);
    ASSERT_EQ(large.width, 40);
    ASSERT_EQ(large.height, 40);
    int partial = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const Rgba pixel = At(large, x, y);
            if (pixel.a == 0) {
                // A pixel without coverage has no colour to keep, so it must be all zeros and is
                // left out of the colour check.
                EXPECT_EQ(pixel, (Rgba{0, 0, 0, 0}));
                continue;
            }
            partial += pixel.a < 255 ? 1 : 0;
            // The one step below 255 leaves room for rounding when colour is worked out from a
            // partly transparent pixel.
            EXPECT_GE(pixel.r, 254) << x << "," << y;
        }
    // Without this count a resampler that gives hard edges would pass, since the loop would meet
    // no partial pixels.
    EXPECT_GT(partial, 20) << "an enlarged edge should be soft";
    EXPECT_EQ(At(large, 20, 20), (Rgba{255, 255, 255, 255}));
}

// Shrinking a fine checkerboard averages it: a filter that reads only the
// nearest few pixels would alias to black or white.
TEST(Resample, ShrinkingAveragesEverySourcePixel)
{
    Image board = Filled(64, 64, {0, 0, 0, 255});
    // Starting odd rows at x = 1 puts white wherever x + y is even, which is exactly half of the
    // pixels.
    for (int y = 0; y < 64; ++y)
        for (int x = (y % 2); x < 64; x += 2)
            Set(board, x, y, {255, 255, 255, 255});
    // Each new pixel stands for 64 / 13, about 4.9, source pixels in each direction, so the
    // squares don't line up with the new grid.
    const Image small = Resample(board, 13, 13);
    // The outermost pixels on each side are not held to the average; the inner 11 by 11 are.
    for (int y = 1; y < 12; ++y)
        for (int x = 1; x < 12; ++x) {
            const Rgba pixel = At(small, x, y);
            EXPECT_NEAR(pixel.r, 128, 12) << x << "," << y;
            EXPECT_EQ(pixel.a, 255);
        }
}

TEST(Resample, SameSizeAndFlatColourStayAsTheyAre)
{
    const Image flat = Filled(9, 7, {12, 200, 99, 180});
    // The width grows from 9 to 23 while the height shrinks from 7 to 5, and a flat translucent
    // colour must come through both without a rounding step.
    EXPECT_EQ(Resample(flat, 23, 5).rgba, Filled(23, 5, {12, 200, 99, 180}).rgba);
    Image noise = Filled(5, 4, {0, 0, 0, 255});
    // i runs along the rows, and the largest value, 19 * 13 = 247, still fits a byte, so
    // neighbours differ and any softening would show.
    for (int i = 0; i < 20; ++i)
        Set(noise, i % 5, i / 5, {static_cast<std::uint8_t>(i * 13), static_cast<std::uint8_t>(i * 7), 3, 255});
    EXPECT_EQ(Resample(noise, 5, 4).rgba, noise.rgba);
}

} // namespace
} // namespace Lumek
