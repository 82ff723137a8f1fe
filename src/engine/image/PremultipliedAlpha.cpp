/*
 * Divides colour by alpha in place, one four-byte pixel at a time.
 */
#include "engine/image/PremultipliedAlpha.h"

#include <algorithm>
#include <cstddef>

namespace Lumek {

void Unpremultiply(Image& picture)
{
    std::uint8_t* pixel = picture.rgba.data();
    const std::uint8_t* end = pixel + picture.rgba.size() / 4 * 4;
    for (; pixel != end; pixel += 4) {
        const int alpha = pixel[3];
        if (alpha == 255)
            continue;
        // Adding alpha / 2 rounds to nearest: colour 50 at alpha 100 gives (12750 + 50) / 100 =
        // 128.
        for (int c = 0; c < 3; ++c)
            pixel[c] = alpha == 0 ? 0 : static_cast<std::uint8_t>(std::min(255, (pixel[c] * 255 + alpha / 2) / alpha));
    }
}

} // namespace Lumek
