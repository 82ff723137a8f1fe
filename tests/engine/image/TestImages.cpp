/*
 * Builds the pictures and PNG files that codec tests work on, and takes finished PNG files apart
 * again. Pictures come from formulas and a seeded generator; a fixture is passed through libpng,
 * whose output a callback collects in a vector. The reading side steps from chunk to chunk by the
 * stored lengths, and inflates the joined IDAT data when the filtered rows are wanted. Problems in
 * libpng or in inflating are reported with EXPECT, so those calls belong inside a running test,
 * and they still return what they have. The functions share no state.
 */
#include "engine/image/TestImages.h"

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <random>

namespace Lumek::Testing {

namespace {

// Rounds first, then limits, and narrows last: 260.2 becomes 255, where a bare cast of 260 would
// wrap to 4. The long literals match the type lround returns, as std::clamp needs one common type.
std::uint8_t Clamp(double value)
{
    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0l, 255l));
}

void PutPixel(Image& image, int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
{
    std::uint8_t* pixel = image.rgba.data() + (static_cast<std::size_t>(y) * image.width + x) * 4;
    pixel[0] = r;
    pixel[1] = g;
    pixel[2] = b;
    pixel[3] = a;
}

// Appends the highest byte first, as PNG stores its numbers: 13 becomes 0, 0, 0, 13.
void AppendBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The caller must make sure that four bytes are there. Each byte is widened before the shift,
// because 0x80 << 24 would not fit a signed int.
std::uint32_t ReadBigEndian32(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    return std::uint32_t{bytes[offset]} << 24 | std::uint32_t{bytes[offset + 1]} << 16
        | std::uint32_t{bytes[offset + 2]} << 8 | std::uint32_t{bytes[offset + 3]};
}

// libpng may call this many times for one file, so it appends. The pointer is the vector given to
// png_set_write_fn.
void AppendToVector(png_structp png, png_bytep data, png_size_t size)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

// All objects with destructors live in the caller, so libpng's longjmp on
// error skips none of them.
bool WriteFixture(png_structp png, png_infop info, const PngFixture& fixture, std::vector<std::uint8_t>& out,
                  png_bytepp rows, png_colorp palette, int paletteSize)
{
    // setjmp returns 0 on the direct call. Any later libpng error jumps back here with another
    // value, and the function ends with false.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, &out, AppendToVector, nullptr);
    // Colour type and bit depth go in as the fixture has them; libpng raises an error for a pair
    // that PNG doesn't allow, which ends at the setjmp above.
    png_set_IHDR(png, info, fixture.width, fixture.height, fixture.bitDepth, fixture.colorType,
                 fixture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (paletteSize > 0)
        png_set_PLTE(png, info, palette, paletteSize);
    // The list may be shorter than the palette; entries without an alpha count as opaque.
    if (!fixture.paletteAlpha.empty())
        png_set_tRNS(png, info, fixture.paletteAlpha.data(), static_cast<int>(fixture.paletteAlpha.size()), nullptr);
    png_write_info(png, info);
    // Takes full rows even for an interlaced file, as libpng makes the Adam7 passes from them
    // itself.
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

} // namespace

std::string PatternName(Pattern pattern)
{
    switch (pattern) {
    case Pattern::Noise: return "Noise";
    case Pattern::Gradient: return "Gradient";
    case Pattern::ShadedDisc: return "ShadedDisc";
    case Pattern::Bands: return "Bands";
    }
    return "Unknown";
}

// Pixels are made row by row from one generator, so equal arguments repeat the picture within a
// build. The exact random bytes can differ between standard libraries, whose distributions may
// differ.
Image MakeImage(int width, int height, Pattern pattern, unsigned seed)
{
    Image image;
    image.width = width;
    image.height = height;
    // Starting from transparent black matters: ShadedDisc skips pixels outside the disc, and Bands
    // leaves every fourth band as it is.
    image.rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    const double cx = width / 2.0;
    const double cy = height / 2.0;
    // The lower limit of 1 keeps the divisions by radius valid for tiny pictures.
    const double radius = std::max(1.0, std::min(width, height) * 0.4);
    for (int y = 0; y < height; ++y) {
        // Eight stripes run twice through four kinds. At height 64, rows 0 to 7 are band 0, rows
        // 24 to 31 band 3, and rows 32 to 39 band 0 again.
        const int band = (y * 8 / std::max(height, 1)) % 4;
        for (int x = 0; x < width; ++x) {
            switch (pattern) {
            case Pattern::Noise:
                PutPixel(image, x, y, byte(random), byte(random), byte(random), byte(random));
                break;
            case Pattern::Gradient:
                // Dividing by width - 1 makes the last column reach exactly 255; the limit of 1
                // avoids a division by zero in a picture one pixel wide.
                PutPixel(image, x, y, Clamp(255.0 * x / std::max(width - 1, 1)), Clamp(255.0 * y / std::max(height - 1, 1)),
                         Clamp(128 + 100 * std::sin((x + y) * 0.05)), 255);
                break;
            case Pattern::ShadedDisc: {
                const double dx = (x + 0.5 - cx) / radius;
                const double dy = (y + 0.5 - cy) / radius;
                const double distance = std::sqrt(dx * dx + dy * dy);
                // Distance is measured in radii, so multiplying by the radius gives pixels from
                // the rim. With radius 20, a distance of 0.975 gives a coverage of 0.5 and alpha
                // 128.
                const double coverage = std::clamp((1.0 - distance) * radius, 0.0, 1.0);
                if (coverage <= 0)
                    break;
                // Treats the disc as the front of a unit sphere: dz makes dx, dy and dz a vector
                // of length 1.
                const double dz = std::sqrt(std::max(0.0, 1.0 - distance * distance));
                // The light comes from the upper left and the front. Parts turned away from it
                // keep 0.2 of their brightness.
                const double light = 0.2 + 0.8 * std::max(0.0, -0.4 * dx - 0.5 * dy + 0.77 * dz);
                // Squares of 4 pixels alternate between full and 0.9 brightness, and the random
                // part adds at most about 0.03 either way.
                const double texture = ((x / 4 + y / 4) % 2 ? 0.9 : 1.0) + (byte(random) - 128) / 4096.0;
                PutPixel(image, x, y, Clamp(230 * light * texture), Clamp(170 * light * texture),
                         Clamp(140 * light * texture), Clamp(255 * coverage));
                break;
            }
            case Pattern::Bands:
                // Band 0 is flat. Band 1 depends on x alone, so its rows repeat; its red stops at
                // 255 from x = 85. Band 2 has random red, and band 3 is not drawn.
                if (band == 0)
                    PutPixel(image, x, y, 40, 80, 120, 255);
                else if (band == 1)
                    PutPixel(image, x, y, Clamp(x * 3), Clamp(x * 5), 7, 200);
                else if (band == 2)
                    PutPixel(image, x, y, byte(random), Clamp(x), Clamp(y), 255);
                break;
            }
        }
    }
    return image;
}

std::vector<std::uint8_t> WritePngWithLibpng(const PngFixture& fixture)
{
    std::vector<std::uint8_t> out;
    // The row size follows from the data, so height must not be zero and rows must hold height
    // rows of equal size.
    const std::size_t rowSize = fixture.rows.size() / fixture.height;
    std::vector<png_bytep> rows;
    // libpng wants pointers to non-const rows. They point into the fixture, which must outlive the
    // writing.
    for (int y = 0; y < fixture.height; ++y)
        rows.push_back(const_cast<png_bytep>(fixture.rows.data() + y * rowSize));
    std::vector<png_color> palette;
    for (std::size_t i = 0; i + 2 < fixture.palette.size(); i += 3)
        palette.push_back({fixture.palette[i], fixture.palette[i + 1], fixture.palette[i + 2]});

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const bool written = WriteFixture(png, info, fixture, out, rows.data(), palette.data(), static_cast<int>(palette.size()));
    // Runs after success and failure alike, since WriteFixture returns normally in both cases.
    png_destroy_write_struct(&png, &info);
    EXPECT_TRUE(written) << "libpng refused the fixture";
    return out;
}

std::vector<std::string> ChunkTypes(std::span<const std::uint8_t> png)
{
    std::vector<std::string> types;
    // Starts after the 8-byte signature. A chunk takes 12 bytes besides its data, so after an IHDR
    // of 13 bytes at offset 8 the next chunk starts at 33.
    for (std::size_t offset = 8; offset + 12 <= png.size(); offset += 12 + ReadBigEndian32(png, offset))
        types.emplace_back(png.begin() + offset + 4, png.begin() + offset + 8);
    return types;
}

std::vector<std::uint8_t> FilteredRows(std::span<const std::uint8_t> png, const Image& image)
{
    // The zlib stream may be split over several IDAT chunks at any byte, so the pieces are joined
    // before inflating.
    std::vector<std::uint8_t> compressed;
    for (std::size_t offset = 8; offset + 12 <= png.size(); offset += 12 + ReadBigEndian32(png, offset)) {
        const std::uint32_t length = ReadBigEndian32(png, offset);
        if (std::equal(png.begin() + offset + 4, png.begin() + offset + 8, "IDAT") && offset + 12 + length <= png.size())
            compressed.insert(compressed.end(), png.begin() + offset + 8, png.begin() + offset + 8 + length);
    }
    // One filter byte and four bytes a pixel in each row: a 2 by 3 image needs (2 * 4 + 1) * 3 =
    // 27 bytes.
    std::vector<std::uint8_t> filtered((static_cast<std::size_t>(image.width) * 4 + 1) * image.height);
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    // With a null pointer for the actual size, libdeflate succeeds only if the output is filled
    // exactly, so too few rows fail as well as too many.
    const libdeflate_result result = libdeflate_zlib_decompress(decompressor, compressed.data(), compressed.size(),
                                                                filtered.data(), filtered.size(), nullptr);
    libdeflate_free_decompressor(decompressor);
    EXPECT_EQ(result, LIBDEFLATE_SUCCESS) << "IDAT data does not inflate to exactly the image size";
    return filtered;
}

std::vector<std::uint8_t> PngChunk(const std::string& type, const std::vector<std::uint8_t>& data)
{
    std::vector<std::uint8_t> chunk;
    AppendBigEndian32(chunk, static_cast<std::uint32_t>(data.size()));
    chunk.insert(chunk.end(), type.begin(), type.end());
    chunk.insert(chunk.end(), data.begin(), data.end());
    // The CRC covers type and data but not the length, hence the 4 bytes skipped. With empty data
    // the chunk is 12 bytes long.
    AppendBigEndian32(chunk, libdeflate_crc32(0, chunk.data() + 4, chunk.size() - 4));
    return chunk;
}

} // namespace Lumek::Testing
