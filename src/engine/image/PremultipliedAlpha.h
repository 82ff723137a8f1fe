#pragma once

#include "engine/image/Image.h"

namespace Lumek {

// Pictures read back from a render target hold colour already multiplied by
// alpha: blending over the transparent clear and the multisample resolve both
// scale colour by coverage. PNG and the animated formats store straight alpha,
// so a read-back is turned straight before it is written; otherwise a picture
// shown over a light background gets a dark fringe.
//
// Divides each colour by its alpha, rounded to nearest and clamped to 255.
// Opaque pixels stay as they are and fully transparent ones stay (0, 0, 0, 0).
void Unpremultiply(Image& picture);

} // namespace Lumek
