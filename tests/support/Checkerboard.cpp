/*
 * Fills a picture with alternating black and white pixels, and scans a rectangle of any picture
 * for the colour value farthest from mid grey.
 */
#include "Checkerboard.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace Lumek::Testing {

Image Checkerboard(int width, int height) {
    Image picture{width, height, {}};
    picture.rgba.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t shade = (x + y) % 2 == 0 ? 255 : 0;
            picture.rgba.insert(picture.rgba.end(), {shade, shade, shade, 255});
        }
    return picture;
}

int FarthestFromGrey(const Image& picture, int left, int top, int right, int bottom) {
    double farthest = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            for (int c = 0; c < 3; ++c) {
                // Skips alpha, the fourth byte of a pixel.
                const std::size_t at = (static_cast<std::size_t>(y) * picture.width + x) * 4 + c;
                farthest = std::max(farthest, std::abs(picture.rgba.at(at) - 127.5));
            }
    // No byte equals 127.5: both 127 and 128 lie 0.5 away and round up to 1, so 0 comes only from
    // an empty rectangle.
    return static_cast<int>(std::ceil(farthest));
}

}  // namespace Lumek::Testing
