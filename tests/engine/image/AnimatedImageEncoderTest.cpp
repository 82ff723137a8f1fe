/*
 * Encodes a small drawn animation as WebP, APNG and GIF, decodes it with the test support decoders
 * and compares size, looping and pixels with what went in. Disc draws a frame, Frames lines up
 * five of them, Encode runs them through the encoder, and Compare measures the error where a
 * format can't keep pixels exactly. Separate tests check the APNG frame rectangles, the rounding
 * of GIF delays and the input that the encoder refuses.
 */
#include "engine/image/AnimatedImageEncoder.h"
#include "engine/image/GifEncoder.h"
#include "engine/image/ImageError.h"
#include "engine/image/PixelBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "support/AnimationDecoders.h"

namespace Lumek {
namespace {

constexpr int Width = 40;
constexpr int Height = 30;
// Not a multiple of 10, so GIF delays, held in hundredths of a second, have to be rounded.
constexpr int FrameMs = 33;

// A shaded disc with a soft, partly transparent edge at `centreX`, on a
// transparent background; none when centreX is negative.
Image Disc(double centreX)
{
    // The vector starts as zeros, which is transparent black; a pixel the disc doesn't touch stays
    // that way.
    Image image{Width, Height, std::vector<std::uint8_t>(Width * Height * 4)};
    if (centreX < 0)
        return image;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            // Measured from pixel centre to disc centre. Coverage is full up to 7 pixels, zero
            // from 8 on and a ramp between: a distance of 7.5 gives 0.5, stored as alpha 128.
            const double distance = std::hypot(x + 0.5 - centreX, y + 0.5 - 15.0);
            const double coverage = std::clamp(8.0 - distance, 0.0, 1.0);
            if (coverage == 0)
                continue;
            std::uint8_t* pixel = &image.rgba[(y * Width + x) * 4];
            // The shades stay within a byte: x up to 39 gives at most 239, and y up to 29 gives at
            // most 176.
            pixel[0] = static_cast<std::uint8_t>(200 + x);
            pixel[1] = static_cast<std::uint8_t>(60 + 4 * y);
            pixel[2] = 40;
            pixel[3] = static_cast<std::uint8_t>(std::lround(coverage * 255));
        }
    return image;
}

// Moving, standing still for a frame, moving again, then gone: the last frame
// shows whether transparent parts clear what was drawn before.
std::vector<Image> Frames() { return {Disc(10), Disc(13), Disc(13), Disc(17.5), Disc(-1)}; }

// The encoder is used in a fixed order: Create sets size and options, Add takes the frames in turn
// and Finish returns the file's bytes.
std::vector<std::uint8_t> Encode(const AnimationOptions& options, const std::vector<Image>& frames)
{
    auto encoder = AnimatedImageEncoder::Create(Width, Height, options);
    for (const Image& frame : frames)
        encoder->Add(frame, FrameMs);
    return encoder->Finish();
}

struct PixelError {
    int worstAlpha = 0;
    int worstColour = 0;  // over pixels opaque enough to show their colour
    double meanColour = 0;
};

// Walks both images four bytes at a time by the size of the expected one, so the decoded image
// must be at least as large. The callback turns a source alpha into the one the format should
// show.
PixelError Compare(const Image& decoded, const Image& expected, const std::function<int(int)>& expectedAlpha)
{
    PixelError error;
    long long colourSum = 0, colourCount = 0;
    for (std::size_t i = 0; i < expected.rgba.size(); i += 4) {
        const int alpha = expectedAlpha(expected.rgba[i + 3]);
        error.worstAlpha = std::max(error.worstAlpha, std::abs(decoded.rgba[i + 3] - alpha));
        // Nearly transparent pixels hardly show their colour, so only their alpha is judged. With
        // GIF's mapped alpha of 0 or 255 this leaves out the transparent pixels.
        if (alpha < 128)
            continue;
        for (int c = 0; c < 3; ++c) {
            const int difference = std::abs(decoded.rgba[i + c] - expected.rgba[i + c]);
            error.worstColour = std::max(error.worstColour, difference);
            colourSum += difference;
            ++colourCount;
        }
    }
    // The last frame is wholly transparent and counts no colours, which would otherwise divide by
    // zero.
    error.meanColour = colourCount ? static_cast<double>(colourSum) / colourCount : 0;
    return error;
}

struct FormatCase {
    std::string name;
    AnimationOptions options;
    std::function<Testing::DecodedAnimation(std::span<const std::uint8_t>)> decode;
    bool exact;           // every pixel as given, fully transparent ones included
    bool oneBitAlpha;     // alpha comes out as 0 or 255 by the GIF threshold
    double meanColourError;
    int worstColourError;
};

class AnimatedImageEncoderFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(AnimatedImageEncoderFormat, IndependentDecoderSeesTheFramesTheirTimesAndEndlessLoop)
{
    const FormatCase& c = GetParam();
    const std::vector<Image> frames = Frames();
    const auto animation = c.decode(Encode(c.options, frames));

    EXPECT_EQ(animation.width, Width);
    EXPECT_EQ(animation.height, Height);
    EXPECT_EQ(animation.loopCount, 0) << "the animation should loop for ever";
    // Frames end at 33, 66, 99, 132 and 165 ms, rounded to 3, 7, 10, 13 and 17 hundredths; the
    // differences are 3, 4, 3, 3 and 4.
    if (c.options.format == AnimatedFormat::Gif) {
        // Hundredths of a second, spread so that the whole lasts 5 x 33 ms.
        EXPECT_EQ(animation.delaysMs, (std::vector<int>{30, 40, 30, 30, 40}));
    }
    // GIF delays vary between 30 and 40 ms, so its frames are matched by position; the other
    // formats are compared by what they show in steps of 33 ms.
    const std::vector<Image> shown =
        c.options.format == AnimatedFormat::Gif ? animation.frames : Testing::ShownEvery(animation, FrameMs);
    // Has to stop the test on a mismatch, because the loop uses one index for both lists.
    ASSERT_EQ(shown.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        if (c.exact) {
            // Comparing inside EXPECT_TRUE keeps a mismatch from printing the 4800 bytes of each
            // image.
            EXPECT_TRUE(shown[i].rgba == frames[i].rgba) << "pixels differ";
            continue;
        }
        const PixelError error = Compare(shown[i], frames[i], [&](int alpha) {
            return c.oneBitAlpha ? (alpha >= GifEncoder::AlphaThreshold ? 255 : 0) : alpha;
        });
        EXPECT_LE(error.worstAlpha, c.oneBitAlpha ? 0 : 2);
        EXPECT_LE(error.meanColour, c.meanColourError);
        EXPECT_LE(error.worstColour, c.worstColourError);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, AnimatedImageEncoderFormat,
    ::testing::Values(FormatCase{"LosslessWebP", {AnimatedFormat::WebP, {}}, Testing::DecodeWebPAnimation, true, false, 0, 0},
                      FormatCase{"LossyWebP", {AnimatedFormat::WebP, 75}, Testing::DecodeWebPAnimation, false, false, 10, 60},
                      FormatCase{"Apng", {AnimatedFormat::Apng, {}}, Testing::DecodeApng, true, false, 0, 0},
                      FormatCase{"Gif", {AnimatedFormat::Gif, {}}, Testing::DecodeGifAnimation, false, true, 2, 16}),
    [](const auto& info) { return info.param.name; });

// Frames after the first hold only the rectangle that changed: a disc moving
// 3 pixels, a frame equal to the one before, the disc leaving.
TEST(ApngEncoder, LaterFramesCoverOnlyWhatChanged)
{
    const std::vector<Image> frames = Frames();
    const auto animation = Testing::DecodeApng(Encode({AnimatedFormat::Apng, {}}, frames));
    ASSERT_EQ(animation.regions.size(), frames.size());
    EXPECT_EQ(animation.regions[0], (PixelBox{0, 0, Width, Height}));
    // The rectangle must hold both places: the old one to clear the disc, the new one to draw it.
    EXPECT_EQ(animation.regions[1], NonTransparentBounds(frames[0]).Union(NonTransparentBounds(frames[1])));
    // Nothing changed, but an APNG frame can't have zero width or height, so the smallest one is a
    // single pixel.
    EXPECT_EQ(animation.regions[2].width * animation.regions[2].height, 1);
    // The new frame is empty, so only the disc's last place needs clearing.
    EXPECT_EQ(animation.regions[4], NonTransparentBounds(frames[3]));
}

struct DelayCase {
    int durationMs;
    std::vector<int> centiseconds;
};

class GifDelays : public ::testing::TestWithParam<DelayCase> {};

TEST_P(GifDelays, SpreadTheRoundingSoTheTotalStaysRight)
{
    const DelayCase& c = GetParam();
    std::vector<int> delays;
    // The exact start in milliseconds, not a sum of rounded delays. Rounding each 33 ms frame
    // alone would always give 3, and 1000 frames would last 30 s instead of 33 s.
    long long start = 0;
    for (std::size_t i = 0; i < c.centiseconds.size(); ++i, start += c.durationMs)
        delays.push_back(GifEncoder::DelayCentiseconds(start, c.durationMs));
    EXPECT_EQ(delays, c.centiseconds);
    // However many frames, the whole is the exact length rounded to hundredths.
    long long total = 0;
    for (int frame = 0; frame < 1000; ++frame)
        total += GifEncoder::DelayCentiseconds(static_cast<long long>(frame) * c.durationMs, c.durationMs);
    // Adding 5 before dividing by 10 rounds to the nearest hundredth, halves up; for 33 ms this
    // gives 3300.
    EXPECT_EQ(total, (1000LL * c.durationMs + 5) / 10);
}

// With 15 ms the ends fall at 1.5, 3, 4.5 and 6 hundredths, rounded to 2, 3, 5 and 6, hence 2, 1,
// 2, 1.
INSTANTIATE_TEST_SUITE_P(Durations, GifDelays,
                         ::testing::Values(DelayCase{40, {4, 4, 4, 4}}, DelayCase{33, {3, 4, 3, 3, 4, 3}},
                                           DelayCase{42, {4, 4, 5, 4, 4}}, DelayCase{15, {2, 1, 2, 1}},
                                           DelayCase{1000, {100, 100}}),
                         [](const auto& info) { return std::to_string(info.param.durationMs) + "ms"; });

TEST(AnimatedImageEncoder, RefusesWhatNoFileCanHold)
{
    // 101 and -1 lie just outside the range of 0 to 100, while GIF refuses even the 50 that lies
    // within it.
    EXPECT_THROW(AnimatedImageEncoder::Create(Width, Height, {AnimatedFormat::WebP, 101}), ImageError);
    EXPECT_THROW(AnimatedImageEncoder::Create(Width, Height, {AnimatedFormat::WebP, -1}), ImageError);
    EXPECT_THROW(AnimatedImageEncoder::Create(Width, Height, {AnimatedFormat::Gif, 50}), ImageError);
    EXPECT_THROW(AnimatedImageEncoder::Create(0, Height, {AnimatedFormat::Apng, {}}), ImageError);
    for (AnimatedFormat format : {AnimatedFormat::WebP, AnimatedFormat::Apng, AnimatedFormat::Gif}) {
        auto encoder = AnimatedImageEncoder::Create(Width, Height, {format, {}});
        // The pixel buffer fits its own width of 41, so the only thing wrong is that the frame
        // differs from the animation's size.
        EXPECT_THROW(encoder->Add(Image{Width + 1, Height, std::vector<std::uint8_t>((Width + 1) * Height * 4)}, 40),
                     ImageError);
        // The refused frame must not count as added, so the encoder still has nothing to finish.
        EXPECT_THROW(encoder->Finish(), ImageError) << "an animation without frames";
    }
}

} // namespace
} // namespace Lumek
