#include "engine/image/ImageDecoder.h"
#include "engine/image/ImageError.h"
#include "engine/image/JpegEncoder.h"
#include "engine/image/PngEncoder.h"
#include "engine/image/TestImages.h"

#include <gtest/gtest.h>

#include "support/TestBytes.h"
#include <libdeflate.h>

#include <algorithm>
#include <random>

namespace Lumek {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Testing::Pattern;

struct Malformed {
    std::string name;
    Bytes bytes;
    std::string expectedMessage;  // a part of the error's message
};

using Testing::RandomBytes;

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

Bytes Prefix(const Bytes& bytes, std::size_t size)
{
    return Bytes(bytes.begin(), bytes.begin() + static_cast<long>(std::min(size, bytes.size())));
}

const Bytes PngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

Bytes BigEndian32(std::uint32_t value)
{
    return {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
            static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

// A well-formed PNG header for an RGBA picture of the given size, followed by
// a small pixel stream and the end marker.
Bytes PngClaiming(std::uint32_t width, std::uint32_t height)
{
    const Bytes header = Concat({BigEndian32(width), BigEndian32(height), {8, 6, 0, 0, 0}});
    const Bytes pixels = {0x78, 0x01, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01};
    return Concat({PngSignature, Testing::PngChunk("IHDR", header), Testing::PngChunk("IDAT", pixels),
                   Testing::PngChunk("IEND", {})});
}

// The encoder's PNG with one byte of its compressed pixels changed and the
// chunk's CRC recomputed, so only the pixel stream itself is damaged.
Bytes PngWithCorruptPixelStream(const Bytes& png)
{
    Bytes corrupt = png;
    const std::size_t idat = 33;  // signature and header chunk come first
    const std::uint32_t length = corrupt[idat] << 24 | corrupt[idat + 1] << 16 | corrupt[idat + 2] << 8 | corrupt[idat + 3];
    corrupt[idat + 8 + length / 2] ^= 0x55;
    const std::uint32_t crc = libdeflate_crc32(0, corrupt.data() + idat + 4, 4 + length);
    const Bytes crcBytes = BigEndian32(crc);
    std::copy(crcBytes.begin(), crcBytes.end(), corrupt.begin() + idat + 8 + length);
    return corrupt;
}

// The JPEG with the size in its start-of-frame segment replaced.
Bytes JpegClaiming(const Bytes& jpeg, std::uint16_t width, std::uint16_t height)
{
    Bytes patched = jpeg;
    for (std::size_t i = 2; i + 9 < patched.size(); ++i) {
        if (patched[i] == 0xff && patched[i + 1] == 0xc0) {
            patched[i + 5] = static_cast<std::uint8_t>(height >> 8);
            patched[i + 6] = static_cast<std::uint8_t>(height);
            patched[i + 7] = static_cast<std::uint8_t>(width >> 8);
            patched[i + 8] = static_cast<std::uint8_t>(width);
            return patched;
        }
    }
    ADD_FAILURE() << "no start-of-frame segment in the JPEG";
    return patched;
}

std::vector<Malformed> MalformedInputs()
{
    const Bytes png = PngEncoder().Encode(Testing::MakeImage(48, 40, Pattern::Noise));
    const Bytes jpeg = EncodeJpeg(Testing::MakeImage(48, 40, Pattern::Gradient), 90);
    Bytes randomBytes = RandomBytes(1000, 3);
    randomBytes[0] = 0x00;

    std::vector<Malformed> cases = {
        {"empty", {}, "Image: no data"},
        {"random bytes", randomBytes, "neither PNG nor JPEG"},
        {"PNG signature then garbage", Concat({PngSignature, RandomBytes(200, 4)}), "PNG: "},
        {"PNG signature alone", PngSignature, "PNG: "},
        {"PNG claiming 100000x100000", PngClaiming(100000, 100000),
         "PNG: image dimensions 100000x100000 exceed the limit of 16384"},
        {"PNG claiming 100000x3", PngClaiming(100000, 3), "PNG: image dimensions 100000x3 exceed the limit of 16384"},
        {"PNG claiming 3x100000", PngClaiming(3, 100000), "PNG: image dimensions 3x100000 exceed the limit of 16384"},
        {"PNG claiming 16384x16384", PngClaiming(16384, 16384), "exceed the limit of 67108864 pixels"},
        {"PNG claiming 0x5", PngClaiming(0, 5), "PNG: "},
        {"PNG with a corrupt pixel stream", PngWithCorruptPixelStream(png), "PNG: "},
        {"JPEG claiming 60000x60000", JpegClaiming(jpeg, 60000, 60000),
         "JPEG: image dimensions 60000x60000 exceed the limit of 16384"},
        {"JPEG claiming 16000x16000", JpegClaiming(jpeg, 16000, 16000), "exceed the limit of 67108864 pixels"},
        {"JPEG claiming height 0", JpegClaiming(jpeg, 48, 0), "JPEG: "},
        {"JPEG start marker then garbage", Concat({{0xff, 0xd8, 0xff}, RandomBytes(300, 5)}), "JPEG: "},
    };
    // Cut after the signature, inside the header chunk, inside the pixel chunk
    // and its CRC, before the end marker and inside its type. (A file cut only
    // in the end marker's CRC still holds every checked pixel and is accepted.)
    for (std::size_t size : {std::size_t{8}, std::size_t{20}, std::size_t{33}, std::size_t{45}, png.size() / 2,
                             png.size() - 14, png.size() - 12, png.size() - 5})
        cases.push_back({"PNG cut to " + std::to_string(size) + " bytes", Prefix(png, size), "PNG: "});
    for (std::size_t size : {std::size_t{3}, std::size_t{20}, std::size_t{200}, jpeg.size() / 2, jpeg.size() - 2})
        cases.push_back({"JPEG cut to " + std::to_string(size) + " bytes", Prefix(jpeg, size), "JPEG: "});
    return cases;
}

TEST(ImageDecoder, RefusesMalformedInputWithAClearError)
{
    for (const Malformed& input : MalformedInputs()) {
        SCOPED_TRACE(input.name);
        try {
            const Image image = DecodeImage(input.bytes);
            ADD_FAILURE() << "decoded a " << image.width << "x" << image.height << " picture";
        } catch (const ImageError& error) {
            EXPECT_NE(std::string(error.what()).find(input.expectedMessage), std::string::npos) << error.what();
        }
    }
}

TEST(ImageDecoder, DamagedPicturesGiveAPictureOrAnImageErrorNothingElse)
{
    // Random byte changes anywhere in a file, under the sanitizers in CI: the
    // decoder either returns a consistent picture or throws ImageError.
    const std::vector<Bytes> originals = {PngEncoder().Encode(Testing::MakeImage(24, 20, Pattern::ShadedDisc)),
                                          EncodeJpeg(Testing::MakeImage(24, 20, Pattern::Gradient), 85)};
    std::mt19937 random(11);
    int refused = 0;
    for (const Bytes& original : originals) {
        for (int trial = 0; trial < 300; ++trial) {
            Bytes damaged = original;
            const int changes = 1 + static_cast<int>(random() % 4);
            for (int i = 0; i < changes; ++i)
                damaged[3 + random() % (damaged.size() - 3)] = static_cast<std::uint8_t>(random());
            try {
                const Image image = DecodeImage(damaged);
                ASSERT_EQ(image.rgba.size(), static_cast<std::size_t>(image.width) * image.height * 4);
            } catch (const ImageError&) {
                ++refused;
            }
        }
    }
    // Checksums catch nearly every change to the PNG, so most trials must be refusals.
    EXPECT_GT(refused, 250);
}

} // namespace
} // namespace Lumek
