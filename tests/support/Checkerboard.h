#pragma once

#include "engine/image/Image.h"

namespace Lumek::Testing {

// A picture of one-texel squares, opaque black and white by turns (white at
// the top left): drawn much smaller than it is and filtered well, it is mid
// grey; sampled without mipmaps, it is a moire of black and white.
Image Checkerboard(int width, int height);

// How far the red, green or blue of a pixel in [left, right) x [top, bottom)
// of `picture` (rows from the top) lies from mid grey (127.5), at most: 128
// for black or white, 0 or 1 for grey.
int FarthestFromGrey(const Image& picture, int left, int top, int right, int bottom);

}  // namespace Lumek::Testing
