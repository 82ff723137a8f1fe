/*
 * Turns an RGBA picture upside down with one memcpy per row.
 */
#include "engine/render/gl/RowOrder.h"

#include <cstddef>
#include <cstring>

namespace Lumek::Gl {

void CopyRowsFlipped(const std::uint8_t* source, std::uint8_t* destination, int width, int height) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    for (int row = 0; row < height; ++row) {
        // With height 3, rows 0, 1 and 2 land on 2, 1 and 0.
        std::memcpy(destination + rowBytes * static_cast<std::size_t>(height - 1 - row),
                    source + rowBytes * static_cast<std::size_t>(row), rowBytes);
    }
}

}  // namespace Lumek::Gl
