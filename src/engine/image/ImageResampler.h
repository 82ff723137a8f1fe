#pragma once

#include "engine/image/Image.h"

namespace Lumek {

// Scales a straight-alpha picture to width x height with a Catmull-Rom
// (bicubic) filter, widened by the scale factor when shrinking so that every
// source pixel counts. Colour is filtered multiplied by alpha and divided
// again afterwards, so transparent pixels lend no colour to the edges beside
// them. Sharper than bilinear when enlarging, which is the usual case for a
// cropped avatar placed on a sticker canvas.
Image Resample(const Image& picture, int width, int height);

} // namespace Lumek
