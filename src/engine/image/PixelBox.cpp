/*
 * Finds, combines and applies rectangles of pixels. The searches for non-transparent and for
 * changed pixels share one scan and differ in the test they hand it. Crop copies a box out into a
 * picture of its own, and Placed does the reverse onto a transparent canvas, so a crop placed at
 * its box's x and y lands where it came from.
 */
#include "engine/image/PixelBox.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace Lumek {

namespace {

// The box of the pixels for which `marked(x, y)` holds, found row by row:
// rows outside the box are skipped as soon as they are known to hold none.
template <class Marked>
PixelBox BoundsOf(int width, int height, Marked marked)
{
    // Starts inside out, so the first marked row replaces all four values; right still at -1 after
    // the scan means that nothing was marked.
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y) {
        int first = -1;
        for (int x = 0; x < width; ++x)
            if (marked(x, y)) {
                first = x;
                break;
            }
        if (first < 0)
            continue;
        int last = first;
        // Searches inwards from the right edge and stops short of first, which is already known to
        // be marked. A row with a single marked pixel keeps last equal to first, and pixels
        // between the two ends are not tested.
        for (int x = width - 1; x > first; --x)
            if (marked(x, y)) {
                last = x;
                break;
            }
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    if (right < 0)
        return {};
    // right and bottom are the last marked positions, not one past them, hence the + 1: columns 3
    // to 5 make a width of 3.
    return {left, top, right - left + 1, bottom - top + 1};
}

} // namespace

PixelBox PixelBox::Union(const PixelBox& other) const
{
    // Empty boxes are left out before the arithmetic, as a default one sits at (0, 0) and would
    // stretch the result to the corner.
    if (other.Empty())
        return *this;
    if (Empty())
        return other;
    const int left = std::min(x, other.x), top = std::min(y, other.y);
    const int right = std::max(x + width, other.x + other.width);
    const int bottom = std::max(y + height, other.y + other.height);
    return {left, top, right - left, bottom - top};
}

PixelBox PixelBox::Grown(int margin, int pictureWidth, int pictureHeight) const
{
    // Without this, a margin would turn an empty box into a real one around its position.
    if (Empty())
        return *this;
    // Edges are clipped, not the size, so a side that hits the border does not push the other one
    // out. {1, 5, 4, 4} grown by 2 in a 10 x 10 picture gives {0, 3, 7, 7}.
    const int left = std::max(0, x - margin), top = std::max(0, y - margin);
    const int right = std::min(pictureWidth, x + width + margin);
    const int bottom = std::min(pictureHeight, y + height + margin);
    return {left, top, right - left, bottom - top};
}

PixelBox NonTransparentBounds(const Image& picture)
{
    const std::uint8_t* rgba = picture.rgba.data();
    const std::size_t width = static_cast<std::size_t>(picture.width);
    return BoundsOf(picture.width, picture.height,
                    [&](int x, int y) { return rgba[(y * width + x) * 4 + 3] != 0; });
}

PixelBox ChangedBounds(const Image& before, const Image& after)
{
    assert(before.width == after.width && before.height == after.height);
    const std::uint8_t* a = before.rgba.data();
    const std::uint8_t* b = after.rgba.data();
    const std::size_t width = static_cast<std::size_t>(after.width);
    return BoundsOf(after.width, after.height, [&](int x, int y) {
        const std::size_t at = (y * width + x) * 4;
        // Compares colour and alpha together, so two fully transparent pixels with different
        // stored colour count as changed.
        return std::memcmp(a + at, b + at, 4) != 0;
    });
}

Image Crop(const Image& picture, const PixelBox& box)
{
    assert(box.x >= 0 && box.y >= 0 && box.x + box.width <= picture.width && box.y + box.height <= picture.height);
    Image part{box.width, box.height, std::vector<std::uint8_t>(static_cast<std::size_t>(box.width) * box.height * 4)};
    const std::size_t rowBytes = static_cast<std::size_t>(box.width) * 4;
    for (int row = 0; row < box.height; ++row)
        std::memcpy(part.rgba.data() + row * rowBytes,
                    picture.rgba.data() + ((static_cast<std::size_t>(box.y) + row) * picture.width + box.x) * 4,
                    rowBytes);
    return part;
}

Image Placed(const Image& picture, int width, int height, int x, int y)
{
    Image canvas{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    // The canvas columns that the picture covers. A picture 10 wide at x = -3 on a canvas 5 wide
    // gives left 0 and right 5, and the copy starts at its column 3. With no overlap the
    // zero-filled, transparent canvas is returned as it is.
    const int left = std::max(0, x), right = std::min(width, x + picture.width);
    if (right <= left)
        return canvas;
    const std::size_t rowBytes = static_cast<std::size_t>(right - left) * 4;
    for (int row = std::max(0, y); row < std::min(height, y + picture.height); ++row)
        std::memcpy(canvas.rgba.data() + (static_cast<std::size_t>(row) * width + left) * 4,
                    picture.rgba.data() + (static_cast<std::size_t>(row - y) * picture.width + (left - x)) * 4,
                    rowBytes);
    return canvas;
}

} // namespace Lumek
