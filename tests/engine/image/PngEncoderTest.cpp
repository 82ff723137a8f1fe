/*
 * Checks the PNG encoder by encoding generated pictures and comparing the decoded pixels with the
 * source, byte for byte. Later tests look inside the file instead: its chunks and header bytes,
 * and the filter chosen for each row, which is held against costs worked out here independently of
 * the encoder. One encoder object is also reused over several pictures, because it keeps buffers
 * between calls that must not influence the next file. The last tests expect ImageError for a bad
 * compression level and for pictures whose size and buffer disagree or exceed the limit.
 */
#include "engine/image/ImageDecoder.h"
#include "engine/image/ImageError.h"
#include "engine/image/JpegEncoder.h"
#include "engine/image/LibpngEncoder.h"
#include "engine/image/PngEncoder.h"
#include "engine/image/TestImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <set>

namespace Lumek {
namespace {

using Testing::Pattern;

struct SizedPattern {
    int width;
    int height;
    Pattern pattern;
};

// GoogleTest needs unique names of letters, digits and underscores, so the size is joined with a
// plain "x". The pattern's name has to be part of it, since two cases are both 1x1.
std::string CaseName(const testing::TestParamInfo<SizedPattern>& info)
{
    return Testing::PatternName(info.param.pattern) + std::to_string(info.param.width) + "x"
        + std::to_string(info.param.height);
}

// A failed ASSERT leaves only this helper, and the calling test carries on. The size checks come
// first so that the loop can't index past the actual buffer. Byte 37, for example, is reported as
// pixel 9, channel 1.
void ExpectSamePixels(const Image& actual, const Image& expected)
{
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
    ASSERT_EQ(actual.rgba.size(), expected.rgba.size());
    for (std::size_t i = 0; i < expected.rgba.size(); ++i)
        ASSERT_EQ(actual.rgba[i], expected.rgba[i]) << "first difference at pixel " << i / 4 << ", channel " << i % 4;
}

class PngEncoderRoundTrip : public testing::TestWithParam<SizedPattern> {};

TEST_P(PngEncoderRoundTrip, DecodesToTheSamePixelsWithOurDecoderAndWithLibpng)
{
    const SizedPattern& param = GetParam();
    const Image image = Testing::MakeImage(param.width, param.height, param.pattern);
    PngEncoder encoder;
    const std::vector<std::uint8_t> png = encoder.Encode(image);

    ExpectSamePixels(DecodeImage(png), image);
    // A second, independent decoder catches a mistake that the encoder and our own decoder might
    // share.
    ExpectSamePixels(Testing::ReadPngWithLibpng(png), image);
}

INSTANTIATE_TEST_SUITE_P(EdgeAndOddSizes, PngEncoderRoundTrip,
                         testing::Values(SizedPattern{1, 1, Pattern::Noise}, SizedPattern{1, 1, Pattern::ShadedDisc},
                                         SizedPattern{3, 1, Pattern::Noise}, SizedPattern{1, 7, Pattern::Gradient},
                                         SizedPattern{5, 3, Pattern::Gradient}, SizedPattern{17, 9, Pattern::Noise},
                                         SizedPattern{33, 31, Pattern::ShadedDisc}, SizedPattern{64, 48, Pattern::Bands},
                                         SizedPattern{255, 3, Pattern::Gradient},
                                         SizedPattern{101, 67, Pattern::ShadedDisc}),
                         CaseName);

TEST(PngEncoder, OneEncoderServesPicturesOfChangingSizes)
{
    // The scratch rows and buffers are reused; a picture after a larger or a
    // smaller one must not see leftovers of it.
    PngEncoder encoder;
    // The sizes go from large to small, then from wide and flat to narrow and tall, so both the
    // row length and the row count shrink and grow between calls.
    for (const SizedPattern& param : {SizedPattern{40, 30, Pattern::Noise}, SizedPattern{7, 5, Pattern::ShadedDisc},
                                      SizedPattern{64, 2, Pattern::Gradient}, SizedPattern{2, 64, Pattern::Bands}}) {
        const Image image = Testing::MakeImage(param.width, param.height, param.pattern, 7);
        ExpectSamePixels(DecodeImage(encoder.Encode(image)), image);
    }
}

TEST(PngEncoder, DataThatOverflowsTheFirstBufferIsCompressedAgainWithTheSameBytes)
{
    // Noise does not compress, so it overflows the smaller buffer tried first;
    // the disc fits it. The files are those of a fresh encoder whatever buffer
    // an earlier picture left.
    PngEncoder encoder;
    // The disc comes twice so that it is also encoded right after the noise, with whatever buffer
    // that left behind.
    for (const Pattern pattern : {Pattern::ShadedDisc, Pattern::Noise, Pattern::ShadedDisc}) {
        SCOPED_TRACE(Testing::PatternName(pattern));
        const Image image = Testing::MakeImage(512, 512, pattern);
        const std::vector<std::uint8_t> png = encoder.Encode(image);
        ExpectSamePixels(DecodeImage(png), image);
        EXPECT_EQ(png, PngEncoder().Encode(image));
    }
}

TEST(PngEncoder, WritesRgbaHeaderAndOnePixelChunk)
{
    const Image image = Testing::MakeImage(20, 10, Pattern::ShadedDisc);
    const std::vector<std::uint8_t> png = PngEncoder().Encode(image);

    EXPECT_EQ(Testing::ChunkTypes(png), (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    // The signature takes 8 bytes and the IHDR chunk 25 (length 4, type 4, data 13, CRC 4), so 33
    // bytes cover every index read below. The bit depth is at 24: 8 of signature, 8 of length and
    // type, 8 of width and height.
    ASSERT_GE(png.size(), 33u);
    EXPECT_EQ(png[24], 8) << "bit depth";
    EXPECT_EQ(png[25], 6) << "colour type RGBA";
    EXPECT_EQ(png[28], 0) << "not interlaced";
}

// Reference costs of the five PNG filters for one row, as the filter
// definitions give them.
std::array<long, 5> FilterCosts(const Image& image, int y)
{
    const std::size_t rowSize = static_cast<std::size_t>(image.width) * 4;
    // Neighbours left of the first pixel or above the first row count as 0, as PNG defines. The
    // index is signed because i - 4 goes negative there.
    auto at = [&](int row, long i) -> int {
        return row < 0 || i < 0 ? 0 : image.rgba[static_cast<std::size_t>(row) * rowSize + i];
    };
    std::array<long, 5> costs{};
    for (long i = 0; i < static_cast<long>(rowSize); ++i) {
        const int x = at(y, i), a = at(y, i - 4), b = at(y - 1, i), c = at(y - 1, i - 4);
        const int p = a + b - c;
        const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        // Ties go to a, then b, then c. With a = 10, b = 20, c = 12, p is 18 and the distances are
        // 8, 2 and 6, so b is predicted.
        const int paeth = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
        const std::array<int, 5> predictions = {0, a, b, (a + b) / 2, paeth};
        // The residual wraps to a byte and is then read as signed: 3 - 250 = -247 becomes 9 and
        // costs 9, not 247.
        for (std::size_t k = 0; k < 5; ++k)
            costs[k] += std::abs(static_cast<int>(static_cast<std::int8_t>(static_cast<std::uint8_t>(x - predictions[k]))));
    }
    return costs;
}

// Rows of 16384 bytes of large values, whose filter costs run into the millions.
Image WideStrongRows()
{
    Image image = Testing::MakeImage(4096, 3, Pattern::Noise);
    // As a signed byte 0x80 is -128, so leaving this row unfiltered costs 16384 * 128 = 2097152.
    // Filters 1 and 4 both cost only 512, from the first pixel, and the tie must go to 1.
    std::fill(image.rgba.begin(), image.rgba.begin() + 4096 * 4, 0x80);
    std::fill(image.rgba.end() - 4096 * 4, image.rgba.end(), 0x81);
    return image;
}

TEST(PngEncoder, EachRowTakesTheFirstCheapestFilterAndAllFiveOccur)
{
    std::vector<std::pair<std::string, Image>> images;
    for (Pattern pattern : {Pattern::Noise, Pattern::Gradient, Pattern::ShadedDisc, Pattern::Bands})
        images.emplace_back(Testing::PatternName(pattern), Testing::MakeImage(64, 64, pattern));
    images.emplace_back("wide strong rows", WideStrongRows());

    std::set<int> used;
    for (const auto& [name, image] : images) {
        SCOPED_TRACE(name);
        // Each filtered row starts with one byte holding its filter number, so a 64 pixel row
        // takes 257 bytes.
        const std::size_t stride = static_cast<std::size_t>(image.width) * 4 + 1;
        const std::vector<std::uint8_t> filtered = Testing::FilteredRows(PngEncoder().Encode(image), image);
        ASSERT_EQ(filtered.size(), stride * image.height);
        for (int y = 0; y < image.height; ++y) {
            const std::array<long, 5> costs = FilterCosts(image, y);
            // min_element returns the first of equal minima, so the lowest filter number wins a
            // tie.
            const int cheapest = static_cast<int>(std::min_element(costs.begin(), costs.end()) - costs.begin());
            const int chosen = filtered[y * stride];
            EXPECT_EQ(chosen, cheapest) << "row " << y << ", costs " << costs[0] << " " << costs[1] << " " << costs[2]
                                        << " " << costs[3] << " " << costs[4];
            used.insert(chosen);
        }
    }
    // The round trips above check each filter's arithmetic only if every filter is used somewhere.
    EXPECT_EQ(used, (std::set<int>{0, 1, 2, 3, 4}));
}

TEST(PngEncoder, RefusesAnUnknownCompressionLevel)
{
    EXPECT_THROW(PngEncoder(13), ImageError);
}

struct BadImage {
    std::string name;
    Image image;
};

TEST(ImageEncoders, RefuseImagesWhoseSizeOrBufferIsWrong)
{
    // A 2x2 picture needs exactly 16 bytes, so 15 and 17 miss by one on either side. The too wide
    // picture has a buffer of the right length, which leaves its width as the only reason to
    // refuse it.
    const std::vector<BadImage> cases = {
        {"empty", Image{}},
        {"zero height", Image{4, 0, {}}},
        {"negative width", Image{-2, 2, std::vector<std::uint8_t>(16)}},
        {"buffer too short", Image{2, 2, std::vector<std::uint8_t>(15)}},
        {"buffer too long", Image{2, 2, std::vector<std::uint8_t>(17)}},
        {"wider than the limit", Image{16385, 1, std::vector<std::uint8_t>(16385 * 4)}},
    };
    for (const BadImage& bad : cases) {
        SCOPED_TRACE(bad.name);
        PngEncoder encoder;
        EXPECT_THROW(encoder.Encode(bad.image), ImageError);
        EXPECT_THROW(EncodePngWithLibpng(bad.image), ImageError);
        EXPECT_THROW(EncodeJpeg(bad.image, 90), ImageError);
    }
}

} // namespace
} // namespace Lumek
