#pragma once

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

} // namespace Lumek
