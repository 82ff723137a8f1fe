// Seeds of the picture target: small PNG files of every colour type, bit
// depth and interlacing, JPEG files of every common subsampling, progressive
// and CMYK, and the sample faces.
#include <png.h>
#include <turbojpeg.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/SampleContent.h"
#include "fuzz/FuzzSeeds.h"

namespace LumekFuzz {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Colour type and bit depth must be a pair that PNG allows. Transparency is for types without an
// alpha channel, since PNG forbids a tRNS chunk beside one.
struct PngKind {
    const char* name;
    int colorType;
    int bitDepth;
    bool interlaced = false;
    bool transparency = false;  // a tRNS chunk
};

// Samples per pixel, from which Png sizes its rows; a palette pixel is a single index.
int Channels(int colorType) {
    switch (colorType) {
        case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
        case PNG_COLOR_TYPE_RGB: return 3;
        case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
        default: return 1;  // gray, palette
    }
}

// libpng hands the file over piece by piece, so each piece goes after the last. The io pointer is
// the &out that Png gives to png_set_write_fn.
void AppendToBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// A 9 x 7 picture (odd sizes, so that interlace passes and packed rows end
// part-way through a byte) whose samples run through every value.
Bytes Png(const PngKind& kind) {
    constexpr int Width = 9, Height = 7;
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) throw std::runtime_error("libpng could not start a PNG seed");
    // libpng reports an error by jumping back here, where setjmp then gives a nonzero value; the
    // structs are freed and the error becomes an exception.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error(std::string("libpng could not write the seed ") + kind.name);
    }
    png_set_write_fn(png, &out, AppendToBytes, nullptr);
    png_set_IHDR(png, info, Width, Height, kind.bitDepth, kind.colorType,
                 kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (kind.colorType == PNG_COLOR_TYPE_PALETTE) {
        // One entry for each index the depth can hold, 4 at 2 bits and 16 at 4 bits, so no sample
        // points past the palette. Red wraps as a byte: entry 7 gets 280 - 256 = 24.
        std::vector<png_color> palette(std::size_t{1} << kind.bitDepth);
        for (std::size_t i = 0; i < palette.size(); ++i)
            palette[i] = {static_cast<png_byte>(i * 40), static_cast<png_byte>(255 - i * 16), 90};
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    }
    if (kind.transparency) {
        // A palette file takes one alpha per entry, four for the 2-bit palette. Gray and RGB files
        // pass a count of 0 and use the colour key instead.
        png_byte alphas[4] = {0, 128, 255, 64};
        png_color_16 key{};
        key.red = key.green = key.blue = key.gray = 3;
        png_set_tRNS(png, info, alphas, kind.colorType == PNG_COLOR_TYPE_PALETTE ? 4 : 0, &key);
    }
    png_set_gAMA(png, info, 1.0 / 2.2);
    // Writes the chunks that precede the image data, so palette, transparency and gamma have to be
    // set by now.
    png_write_info(png, info);
    if (kind.interlaced) png_set_interlace_handling(png);

    // Rounds the bits of a row up to whole bytes: 1-bit gray has 9 bits, (9 + 7) / 8 = 2 bytes;
    // 16-bit RGB has 9 * 3 * 16 = 432 bits, 54 bytes.
    const std::size_t rowBytes = (static_cast<std::size_t>(Width) * Channels(kind.colorType) * kind.bitDepth + 7) / 8;
    // All rows exist before their addresses are taken, so the pointers stay valid until the image
    // is written.
    std::vector<Bytes> rows(Height, Bytes(rowBytes));
    std::vector<png_bytep> rowPointers;
    for (int y = 0; y < Height; ++y) {
        for (std::size_t i = 0; i < rowBytes; ++i) rows[y][i] = static_cast<std::uint8_t>(y * 37 + i * 11);
        rowPointers.push_back(rows[y].data());
    }
    // Takes complete rows even for an interlaced file; libpng picks the pixels of each pass
    // itself.
    png_write_image(png, rowPointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

struct JpegKind {
    const char* name;
    int subsampling;
    int pixelFormat = TJPF_RGB;
    int flags = 0;
};

Bytes Jpeg(const JpegKind& kind) {
    // Neither size is a multiple of 8, so the blocks at the right and bottom edges are only partly
    // covered by the picture.
    constexpr int Width = 17, Height = 11;
    const int channels = tjPixelSize[kind.pixelFormat];
    Bytes pixels(static_cast<std::size_t>(Width * Height * channels));
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 + i / 13);
    const std::unique_ptr<void, decltype(&tjDestroy)> compressor(tjInitCompress(), &tjDestroy);
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // A null jpeg pointer makes TurboJPEG allocate the buffer, which is why tjFree releases it
    // after the copy. Pitch 0 means rows without padding, and 75 is the quality.
    if (!compressor || tjCompress2(compressor.get(), pixels.data(), Width, 0, Height, kind.pixelFormat, &jpeg, &size,
                                   kind.subsampling, 75, kind.flags) != 0)
        throw std::runtime_error(std::string("TurboJPEG could not write the seed ") + kind.name);
    Bytes out(jpeg, jpeg + size);
    tjFree(jpeg);
    return out;
}

}  // namespace

SeedCorpus PictureSeeds() {
    const PngKind pngs[] = {
        {"gray1", PNG_COLOR_TYPE_GRAY, 1},
        {"gray4-interlaced", PNG_COLOR_TYPE_GRAY, 4, true},
        {"gray8-key", PNG_COLOR_TYPE_GRAY, 8, false, true},
        {"gray16", PNG_COLOR_TYPE_GRAY, 16},
        {"gray-alpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
        {"gray-alpha16-interlaced", PNG_COLOR_TYPE_GRAY_ALPHA, 16, true},
        {"palette2-alpha", PNG_COLOR_TYPE_PALETTE, 2, false, true},
        {"palette4-interlaced", PNG_COLOR_TYPE_PALETTE, 4, true},
        {"rgb8-key", PNG_COLOR_TYPE_RGB, 8, false, true},
        {"rgb16", PNG_COLOR_TYPE_RGB, 16},
        {"rgba8-interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true},
        {"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16},
    };
    const JpegKind jpegs[] = {
        {"444", TJSAMP_444},
        {"420-progressive", TJSAMP_420, TJPF_RGB, TJFLAG_PROGRESSIVE},
        {"422", TJSAMP_422},
        {"440", TJSAMP_440},
        {"411", TJSAMP_411},
        {"gray", TJSAMP_GRAY, TJPF_GRAY},
        {"cmyk", TJSAMP_444, TJPF_CMYK},
    };
    SeedCorpus seeds;
    // The kind's name becomes the key, so two kinds of one table with the same name would leave a
    // single seed. A kind that cannot be encoded throws, and no corpus is returned.
    for (const auto& kind : pngs) seeds[std::string(kind.name) + ".png"] = Png(kind);
    for (const auto& kind : jpegs) seeds[std::string(kind.name) + ".jpg"] = Jpeg(kind);
    const auto samples = Lumek::Content::SampleResourceFiles();
    seeds["sample-smile.png"] = samples.at("faces/smile.png");
    seeds["sample-wink.jpg"] = samples.at("faces/wink.jpg");
    return seeds;
}

}  // namespace LumekFuzz
