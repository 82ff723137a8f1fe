/*
 * Runs the decoder on a JPEG from a real model file instead of a generated pattern.
 * CesiumManTexture cuts the picture out of the binary glTF container and returns nothing when the
 * file is absent, in which case both tests skip themselves. One test checks size, opacity,
 * contrast and a lossless trip through PngEncoder; the other checks that shortened copies are
 * refused.
 */
#include "engine/image/ImageDecoder.h"
#include "engine/image/ImageError.h"
#include "engine/image/PngEncoder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace Lumek {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t ReadLittleEndian32(const Bytes& bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    // Copying the bytes works at offsets that are not aligned for a 32-bit read. The caller must
    // make sure four bytes are there.
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// The texture picture of the CesiumMan sample model, a JPEG written by an
// image editor (EXIF header, 1024x1024), taken out of the binary glTF file.
Bytes CesiumManTexture()
{
    std::ifstream file(LUMEK_TESTDATA_DIR "/gltf/CesiumMan/CesiumMan.glb", std::ios::binary);
    const Bytes glb((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // 28 bytes cover the 12-byte file header and the 8-byte headers of the JSON and binary chunks.
    // A file that cannot be opened reads as empty and also ends here.
    if (glb.size() < 28) return {};  // the shared test data is not there
    // The JSON chunk follows the file header: its length is at 12, its type at 16 and its text at
    // 20.
    const std::uint32_t jsonLength = ReadLittleEndian32(glb, 12);
    const auto document = nlohmann::json::parse(glb.begin() + 20, glb.begin() + 20 + jsonLength);
    const auto& view = document["bufferViews"][document["images"][0]["bufferView"].get<std::size_t>()];
    // Skips the JSON text and the binary chunk's own length and type; buffer view offsets count
    // from there.
    const std::size_t binary = 20 + jsonLength + 8;
    // glTF lets a view leave out byteOffset, which then means 0.
    const std::size_t offset = binary + view.value("byteOffset", std::size_t{0});
    return Bytes(glb.begin() + static_cast<long>(offset),
                 glb.begin() + static_cast<long>(offset + view["byteLength"].get<std::size_t>()));
}

TEST(RealPicture, EditorJpegDecodesOpaqueAndSurvivesAPngRoundTrip)
{
    const Bytes jpeg = CesiumManTexture();
    if (jpeg.empty()) GTEST_SKIP() << "no CesiumMan sample in the test data";
    ASSERT_TRUE(LooksLikeImage(jpeg));
    const Image image = DecodeImage(jpeg);
    ASSERT_EQ(image.width, 1024);
    ASSERT_EQ(image.height, 1024);
    bool opaque = true;
    std::uint8_t lowest = 255;
    std::uint8_t highest = 0;
    for (std::size_t i = 0; i < image.rgba.size(); ++i) {
        if (i % 4 == 3) {
            opaque = opaque && image.rgba[i] == 255;
        } else {
            lowest = std::min(lowest, image.rgba[i]);
            highest = std::max(highest, image.rgba[i]);
        }
    }
    EXPECT_TRUE(opaque);
    // Without contrast, a decoder that returned one constant colour would pass the checks above.
    EXPECT_GT(highest - lowest, 100) << "a textured picture, not a flat fill";

    // The reference is the decoded picture, so the JPEG's own loss plays no part and the bytes
    // must match exactly.
    EXPECT_EQ(DecodeImage(PngEncoder().Encode(image)).rgba, image.rgba);
}

TEST(RealPicture, EditorJpegCutShortIsRefused)
{
    const Bytes jpeg = CesiumManTexture();
    if (jpeg.empty()) GTEST_SKIP() << "no CesiumMan sample in the test data";
    // The cuts go from losing most of the picture data to losing two bytes, the length of a JPEG
    // end marker.
    for (std::size_t size : {jpeg.size() / 3, jpeg.size() - 100, jpeg.size() - 2}) {
        const Bytes cut(jpeg.begin(), jpeg.begin() + static_cast<long>(size));
        EXPECT_THROW(DecodeImage(cut), ImageError) << size << " of " << jpeg.size() << " bytes";
    }
}

} // namespace
} // namespace Lumek
