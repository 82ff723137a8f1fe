#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Lumek {

// A picture in memory: 8-bit RGBA, rows from top to bottom as stored in the
// file, tightly packed (row stride is width * 4 bytes).
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// Whether any pixel of `image` is less than opaque.
inline bool AnyTransparent(const Image& image) {
    for (std::size_t i = 3; i < image.rgba.size(); i += 4)
        if (image.rgba[i] != 255) return true;
    return false;
}

} // namespace Lumek
