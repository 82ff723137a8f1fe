#include "engine/image/PremultipliedAlpha.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

namespace Lumek {
namespace {

struct AlphaCase {
    std::string name;
    std::array<std::uint8_t, 4> readBack;
    std::array<std::uint8_t, 4> straight;
};

class UnpremultiplyCase : public ::testing::TestWithParam<AlphaCase> {};

TEST_P(UnpremultiplyCase, DividesColourByAlpha)
{
    const AlphaCase& c = GetParam();
    // The pixel sits between two others so that a conversion reaching past
    // its own four bytes shows.
    Image picture{3, 1, {10, 20, 30, 255, c.readBack[0], c.readBack[1], c.readBack[2], c.readBack[3], 0, 0, 0, 0}};
    Unpremultiply(picture);
    const std::array<std::uint8_t, 4> pixel{picture.rgba[4], picture.rgba[5], picture.rgba[6], picture.rgba[7]};
    EXPECT_EQ(pixel, c.straight);
    EXPECT_EQ(picture.rgba[0], 10);
    EXPECT_EQ(picture.rgba[11], 0);
}

// Wherever it sits in a row among transparent black or opaque pixels (which
// are passed over eight at a time), the pixel is converted and the others
// stay as they are.
TEST_P(UnpremultiplyCase, ConvertsThePixelWhereverItSitsInARow)
{
    const AlphaCase& c = GetParam();
    constexpr int Width = 19;
    for (const std::array<std::uint8_t, 4> others : {std::array<std::uint8_t, 4>{0, 0, 0, 0}, {9, 8, 7, 255}}) {
        for (int at = 0; at < Width; ++at) {
            Image picture{Width, 1, {}};
            for (int x = 0; x < Width; ++x)
                picture.rgba.insert(picture.rgba.end(), others.begin(), others.end());
            std::copy(c.readBack.begin(), c.readBack.end(), picture.rgba.begin() + at * 4);
            Unpremultiply(picture);
            for (int x = 0; x < Width; ++x) {
                const std::array<std::uint8_t, 4> pixel{picture.rgba[x * 4], picture.rgba[x * 4 + 1],
                                                        picture.rgba[x * 4 + 2], picture.rgba[x * 4 + 3]};
                EXPECT_EQ(pixel, x == at ? c.straight : others) << "pixel " << x << " of a row with the case at " << at;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pixels, UnpremultiplyCase,
    ::testing::Values(AlphaCase{"QuarterCoveredEdge", {24, 15, 8, 64}, {96, 60, 32, 64}},
                      AlphaCase{"Opaque", {95, 59, 34, 255}, {95, 59, 34, 255}},
                      AlphaCase{"TransparentBlack", {0, 0, 0, 0}, {0, 0, 0, 0}},
                      // Colour under zero coverage means nothing; it is dropped.
                      AlphaCase{"TransparentWithColour", {7, 0, 200, 0}, {0, 0, 0, 0}},
                      AlphaCase{"RoundsToNearest", {1, 2, 1, 3}, {85, 170, 85, 3}},
                      AlphaCase{"FaintestCoverage", {1, 0, 1, 1}, {255, 0, 255, 1}},
                      // Not a valid premultiplied pixel (colour above alpha): clamped.
                      AlphaCase{"ColourAboveAlpha", {200, 10, 11, 10}, {255, 255, 255, 10}}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace Lumek
