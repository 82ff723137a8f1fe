#pragma once
// A PNG reader that shares no code with the player's own decoder (header
// only, so the bottom layers' suites can use it without linking the engine).
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <span>

#include "engine/image/Image.h"

namespace Lumek::Testing {

// Decodes a PNG to 8-bit RGBA with libpng's simplified reader; fails the
// current test when libpng refuses it.
inline Image ReadPngWithLibpng(std::span<const std::uint8_t> png) {
    png_image reader{};
    reader.version = PNG_IMAGE_VERSION;
    Image image;
    if (!png_image_begin_read_from_memory(&reader, png.data(), png.size())) {
        ADD_FAILURE() << "libpng cannot read the header: " << reader.message;
        return image;
    }
    reader.format = PNG_FORMAT_RGBA;
    image.width = static_cast<int>(reader.width);
    image.height = static_cast<int>(reader.height);
    image.rgba.resize(PNG_IMAGE_SIZE(reader));
    if (!png_image_finish_read(&reader, nullptr, image.rgba.data(), 0, nullptr))
        ADD_FAILURE() << "libpng cannot read the pixels: " << reader.message;
    png_image_free(&reader);
    return image;
}

}  // namespace Lumek::Testing
