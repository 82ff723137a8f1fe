#pragma once

#include "engine/image/Image.h"

namespace Lumek {

// A rectangle of pixels, x and y from the top-left corner.
struct PixelBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool Empty() const { return width <= 0 || height <= 0; }
    // The smallest box holding both; an empty box adds nothing.
    PixelBox Union(const PixelBox& other) const;
    // Grown by `margin` on every side, then clipped to a width x height picture.
    PixelBox Grown(int margin, int pictureWidth, int pictureHeight) const;
    bool operator==(const PixelBox&) const = default;
};

// The box of the pixels whose alpha is not 0; empty when every pixel is transparent.
PixelBox NonTransparentBounds(const Image& picture);
// The part of the picture inside `box`, which lies within it.
Image Crop(const Image& picture, const PixelBox& box);
// A width x height transparent picture holding `picture` with its top-left
// corner at (x, y); the parts that fall outside are cut off.
Image Placed(const Image& picture, int width, int height, int x, int y);
// Pixels that differ between two pictures of one size; empty when they are equal.
PixelBox ChangedBounds(const Image& before, const Image& after);

} // namespace Lumek
