/*
 * Rescales the colour bytes of partly transparent pixels in place.
 */
#include "engine/image/Unpremultiply.h"

#include <algorithm>

namespace Lumek {

void Unpremultiply(Image& picture) {
    for (std::size_t i = 0; i + 3 < picture.rgba.size(); i += 4) {
        const int alpha = picture.rgba[i + 3];
        if (alpha == 0 || alpha == 255) continue;
        // The clamp matters where colour exceeds alpha: 120 at alpha 100 would give 306.
        for (int c = 0; c < 3; ++c)
            picture.rgba[i + c] =
                static_cast<std::uint8_t>(std::min(255, (picture.rgba[i + c] * 255 + alpha / 2) / alpha));
    }
}

}  // namespace Lumek
