/*
 * Measures how far pictures drift when they pass through EncodeJpeg and DecodeImage. JPEG is
 * lossy, so CompareColours reduces the differences to a mean and a maximum, which the tests hold
 * against limits or against each other across qualities. Quality values off the scale must throw
 * ImageError.
 */
#include "engine/image/ImageDecoder.h"
#include "engine/image/ImageError.h"
#include "engine/image/JpegEncoder.h"
#include "engine/image/TestImages.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace Lumek {
namespace {

using Testing::Pattern;

struct ColourError {
    double mean = 0;
    int max = 0;
};

// Error of the colour channels; alpha is checked to be opaque.
ColourError CompareColours(const Image& decoded, const Image& original)
{
    ColourError error;
    long sum = 0;
    // Indexes both buffers by the original's size, so the decoded one must be at least as long.
    for (std::size_t i = 0; i < original.rgba.size(); ++i) {
        if (i % 4 == 3) {
            EXPECT_EQ(decoded.rgba[i], 255) << "alpha of pixel " << i / 4;
            continue;
        }
        const int difference = std::abs(decoded.rgba[i] - original.rgba[i]);
        sum += difference;
        error.max = std::max(error.max, difference);
    }
    // Dividing by 4 and multiplying by 3 leaves alpha out of the count: 64x48 has 12288 bytes and
    // 9216 colour samples.
    error.mean = static_cast<double>(sum) / (original.rgba.size() / 4 * 3);
    return error;
}

TEST(Jpeg, DecodesToTheSameSizeAndCloseColours)
{
    // JPEG codes blocks of 8x8 pixels. 1x1 and 17x9 leave partly filled blocks at the edges that
    // must be cropped again, while 64x48 fills its blocks exactly.
    for (auto [width, height] : {std::pair{1, 1}, std::pair{17, 9}, std::pair{64, 48}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const Image image = Testing::MakeImage(width, height, Pattern::Gradient);
        const Image decoded = DecodeImage(EncodeJpeg(image, 95));
        ASSERT_EQ(decoded.width, width);
        ASSERT_EQ(decoded.height, height);
        // Must stop the test on failure, since the comparison below would read past a shorter
        // buffer.
        ASSERT_EQ(decoded.rgba.size(), image.rgba.size());
        const ColourError error = CompareColours(decoded, image);
        EXPECT_LT(error.mean, 1.5);
        EXPECT_LE(error.max, 12);
    }
}

TEST(Jpeg, LowerQualityGivesSmallerFilesAndLargerErrors)
{
    const Image image = Testing::MakeImage(64, 64, Pattern::Gradient);
    const std::vector<std::uint8_t> high = EncodeJpeg(image, 95);
    const std::vector<std::uint8_t> low = EncodeJpeg(image, 10);
    EXPECT_LT(low.size(), high.size());
    // Compares the two errors with each other instead of fixed limits, so the test needs no
    // figures for how bad quality 10 is.
    EXPECT_GT(CompareColours(DecodeImage(low), image).mean, CompareColours(DecodeImage(high), image).mean);
}

TEST(Jpeg, RefusesQualityOutsideTheScale)
{
    // The picture itself is valid, so the quality is the only reason to throw; 0 and 101 lie
    // directly outside the scale of 1 to 100.
    const Image image = Testing::MakeImage(4, 4, Pattern::Gradient);
    for (int quality : {0, -5, 101})
        EXPECT_THROW(EncodeJpeg(image, quality), ImageError) << quality;
}

} // namespace
} // namespace Lumek
