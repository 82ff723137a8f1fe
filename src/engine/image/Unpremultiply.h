#pragma once
#include "engine/image/Image.h"

namespace Lumek {

// Turns colour premultiplied by alpha (what a render target reads back after
// drawing over a transparent clear) into straight alpha, as PNG files and
// hosts want it. Fully transparent and fully opaque pixels stay as they are.
void Unpremultiply(Image& picture);

}  // namespace Lumek
