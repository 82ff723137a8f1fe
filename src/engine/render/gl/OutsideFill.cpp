/*
 * Turns a bottom-row-first read-back into a top-row-first picture, filling in the pixels that were
 * never read. ReadArea picks the rectangle to read and RgbaBytes its buffer size; CopyReadBack
 * must then get the same fill, since the fill alone tells how the source rows are packed.
 */
#include "engine/render/gl/OutsideFill.h"

#include <cstddef>
#include <cstring>

#include "engine/render/gl/RowOrder.h"

namespace Lumek::Gl {

PixelRect ReadArea(const std::optional<OutsideFill>& fill, int width, int height) {
    return fill ? fill->inside : PixelRect{0, 0, width, height};
}

std::size_t RgbaBytes(const PixelRect& area) {
    // An empty area gives 0, so a negative side never wraps to a huge size; widening before
    // multiplying keeps the product out of int overflow.
    return area.Empty() ? 0 : static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height) * 4;
}

std::optional<std::array<std::uint8_t, 4>> ExactRgba8(glm::vec4 colour) {
    std::array<std::uint8_t, 4> bytes{};
    for (int channel = 0; channel < 4; ++channel) {
        // The comparison is exact: (1, 0, 0, 1) gives 255, 0, 0, 255, while one channel of 0.5 or
        // NaN rejects the whole colour.
        if (colour[channel] == 0.0f) bytes[static_cast<std::size_t>(channel)] = 0;
        else if (colour[channel] == 1.0f) bytes[static_cast<std::size_t>(channel)] = 255;
        else return std::nullopt;
    }
    return bytes;
}

namespace {

void FillPixels(std::uint8_t* at, int pixels, const std::array<std::uint8_t, 4>& rgba) {
    for (int pixel = 0; pixel < pixels; ++pixel) std::memcpy(at + static_cast<std::size_t>(pixel) * 4, rgba.data(), 4);
}

}  // namespace

void CopyInsideFlipped(const std::uint8_t* source, const OutsideFill& fill, std::uint8_t* destination, int width,
                       int height) {
    const PixelRect& inside = fill.inside;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    const std::size_t insideBytes = static_cast<std::size_t>(inside.width) * 4;
    for (int y = 0; y < height; ++y) {
        // With height 4, source row y = 0 lands in destination row 3.
        std::uint8_t* row = destination + rowBytes * static_cast<std::size_t>(height - 1 - y);
        if (inside.Empty() || y < inside.y || y >= inside.y + inside.height) {
            FillPixels(row, width, fill.rgba);
            continue;
        }
        // The rectangle must lie within the picture, or these writes leave the row. With width 8,
        // inside.x 2 and inside.width 3, the row is 2 filled, 3 copied and 3 filled pixels.
        FillPixels(row, inside.x, fill.rgba);
        std::memcpy(row + static_cast<std::size_t>(inside.x) * 4,
                    source + insideBytes * static_cast<std::size_t>(y - inside.y), insideBytes);
        FillPixels(row + static_cast<std::size_t>(inside.x + inside.width) * 4, width - inside.x - inside.width,
                   fill.rgba);
    }
}

void CopyReadBack(const std::uint8_t* source, const std::optional<OutsideFill>& fill, std::uint8_t* destination,
                  int width, int height) {
    if (fill)
        CopyInsideFlipped(source, *fill, destination, width, height);
    else
        CopyRowsFlipped(source, destination, width, height);
}

}  // namespace Lumek::Gl
