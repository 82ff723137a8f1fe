/*
 * Feeds DecodeImage with PNG and JPEG bytes whose pixels are known and compares the resulting RGBA
 * buffers byte for byte. PNGs come from libpng, which can store layouts such as palettes, 16-bit
 * samples and interlacing, or from PngEncoder. JPEG loses detail, so its reference is another
 * decode of the same file rather than the source picture. LooksLikeImage is checked separately,
 * with complete files and with beginnings that are too short or of another kind.
 */
#include "engine/image/ImageDecoder.h"
#include "engine/image/JpegEncoder.h"
#include "engine/image/LibpngEncoder.h"
#include "engine/image/PngEncoder.h"
#include "engine/image/TestImages.h"

#include <gtest/gtest.h>
#include <png.h>

namespace Lumek {
namespace {

using Testing::Pattern;
using Testing::PngFixture;

TEST(ImageDecoder, DecodesWhatLibpngWrote)
{
    for (Pattern pattern : {Pattern::Noise, Pattern::ShadedDisc}) {
        SCOPED_TRACE(Testing::PatternName(pattern));
        // Width and height differ and are both odd, so swapping them or rounding a row length up
        // would show.
        const Image image = Testing::MakeImage(37, 23, pattern);
        const Image decoded = DecodeImage(EncodePngWithLibpng(image));
        EXPECT_EQ(decoded.width, 37);
        EXPECT_EQ(decoded.height, 23);
        EXPECT_EQ(decoded.rgba, image.rgba);
    }
}

struct StoredLayout {
    std::string name;
    PngFixture fixture;
    // Four bytes per pixel, with alpha 255 wherever the stored layout carries no transparency.
    std::vector<std::uint8_t> expectedRgba;
};

std::vector<StoredLayout> StoredLayouts()
{
    // Interlacing repeats in 8x8 tiles, so 9x9 covers one whole tile plus partial ones at the
    // right and bottom.
    const Image noise = Testing::MakeImage(9, 9, Pattern::Noise);
    // Samples below 8 bits are packed from the high bit, and each row starts a new byte:
    // 0b11100100 holds the 2-bit indices 3, 2, 1, 0. Palette entries without a transparency value
    // are opaque: with alphas {128, 255}, index 2 decodes to 0, 0, 255, 255. The 16-bit samples
    // repeat their byte (10, 10 is 10 * 257), so scaling and dropping the low byte both give 10.
    return {
        {"gray 8-bit", {3, 2, PNG_COLOR_TYPE_GRAY, 8, false, {0, 128, 255, 10, 20, 30}, {}, {}},
         {0, 0, 0, 255, 128, 128, 128, 255, 255, 255, 255, 255, 10, 10, 10, 255, 20, 20, 20, 255, 30, 30, 30, 255}},
        {"gray 1-bit", {3, 2, PNG_COLOR_TYPE_GRAY, 1, false, {0b10100000, 0b01000000}, {}, {}},
         {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255}},
        {"gray and alpha", {2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {50, 100, 200, 0}, {}, {}},
         {50, 50, 50, 100, 200, 200, 200, 0}},
        {"RGB", {2, 1, PNG_COLOR_TYPE_RGB, 8, false, {1, 2, 3, 4, 5, 6}, {}, {}}, {1, 2, 3, 255, 4, 5, 6, 255}},
        {"palette with transparency",
         {3, 1, PNG_COLOR_TYPE_PALETTE, 8, false, {2, 0, 1}, {255, 0, 0, 0, 255, 0, 0, 0, 255}, {128, 255}},
         {0, 0, 255, 255, 255, 0, 0, 128, 0, 255, 0, 255}},
        {"palette 2-bit",
         {4, 1, PNG_COLOR_TYPE_PALETTE, 2, false, {0b11100100}, {10, 11, 12, 20, 21, 22, 30, 31, 32, 40, 41, 42}, {}},
         {40, 41, 42, 255, 30, 31, 32, 255, 20, 21, 22, 255, 10, 11, 12, 255}},
        {"RGBA 16-bit",
         {1, 2, PNG_COLOR_TYPE_RGBA, 16, false, {10, 10, 20, 20, 30, 30, 40, 40, 250, 250, 1, 1, 0, 0, 255, 255}, {}, {}},
         {10, 20, 30, 40, 250, 1, 0, 255}},
        {"RGBA interlaced", {9, 9, PNG_COLOR_TYPE_RGBA, 8, true, noise.rgba, {}, {}}, noise.rgba},
    };
}

TEST(ImageDecoder, ConvertsEveryStoredLayoutToRgba8)
{
    for (const StoredLayout& layout : StoredLayouts()) {
        SCOPED_TRACE(layout.name);
        const Image decoded = DecodeImage(Testing::WritePngWithLibpng(layout.fixture));
        EXPECT_EQ(decoded.width, layout.fixture.width);
        EXPECT_EQ(decoded.height, layout.fixture.height);
        EXPECT_EQ(decoded.rgba, layout.expectedRgba);
    }
}

TEST(ImageDecoder, IgnoresZeroFillAfterThePicture)
{
    // Decrypted resource files end in up to 15 zero bytes of block fill.
    const Image image = Testing::MakeImage(12, 8, Pattern::ShadedDisc);
    std::vector<std::uint8_t> png = PngEncoder().Encode(image);
    std::vector<std::uint8_t> jpeg = EncodeJpeg(image, 90);
    // Taken before the fill is appended, because this decode is the reference for the padded file.
    const Image jpegDecoded = DecodeImage(jpeg);
    png.resize(png.size() + 15, 0);
    jpeg.resize(jpeg.size() + 15, 0);

    EXPECT_EQ(DecodeImage(png).rgba, image.rgba);
    EXPECT_EQ(DecodeImage(jpeg).rgba, jpegDecoded.rgba);
}

TEST(ImageDecoder, ReadsAPixelChunkLargerThanTheAncillaryChunkLimit)
{
    // The encoder writes all pixels into one IDAT chunk; noise keeps it above
    // the 4 MiB that ancillary chunks may take.
    const Image image = Testing::MakeImage(1100, 1000, Pattern::Noise);
    const std::vector<std::uint8_t> png = PngEncoder().Encode(image);
    // The raw pixels take 4,400,000 bytes and the limit is 4,194,304, so a little compression
    // would already bring the chunk under it. The test would then prove nothing, hence the
    // assertion.
    ASSERT_GT(png.size(), 4u * 1024 * 1024);
    EXPECT_EQ(DecodeImage(png).rgba, image.rgba);
}

TEST(ImageDecoder, LooksLikeImageKnowsBothSignatures)
{
    const Image image = Testing::MakeImage(4, 4, Pattern::Gradient);
    EXPECT_TRUE(LooksLikeImage(PngEncoder().Encode(image)));
    EXPECT_TRUE(LooksLikeImage(EncodeJpeg(image, 80)));
    // The second and third entries are true beginnings of PNG and JPEG files, cut before the
    // signature is complete; they must not count as a match.
    const std::vector<std::vector<std::uint8_t>> others = {
        {}, {0x89, 'P', 'N', 'G'}, {0xff, 0xd8}, {'G', 'I', 'F', '8', '9', 'a'}, {'{', '}'}};
    for (const std::vector<std::uint8_t>& bytes : others)
        EXPECT_FALSE(LooksLikeImage(bytes)) << bytes.size() << " bytes";
}

} // namespace
} // namespace Lumek
