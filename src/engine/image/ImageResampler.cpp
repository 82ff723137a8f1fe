/*
 * Scales a picture in two passes, first along the rows and then down the columns, with the filter
 * weights of each axis worked out once beforehand. Pixels become floats with colour multiplied by
 * alpha, stay so through both passes, and are divided by alpha and rounded to bytes as each output
 * row is finished. The first pass keeps the source height, so the second reads rows that already
 * have the new width.
 */
#include "engine/image/ImageResampler.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace Lumek {

namespace {

constexpr float KernelRadius = 2.0f;

// The weight of a sample at distance x: 1 at 0, 0.5625 at 0.5, 0 at 1, -0.0625 at 1.5 and 0 from 2
// on. The negative part sharpens edges, and is why sums can leave the 0 to 255 range.
float CatmullRom(float x)
{
    x = std::fabs(x);
    if (x < 1.0f)
        return (1.5f * x - 2.5f) * x * x + 1.0f;
    if (x < 2.0f)
        return ((-0.5f * x + 2.5f) * x - 4.0f) * x + 2.0f;
    return 0.0f;
}

// For one axis: which source samples each output sample reads, and how much.
struct Taps {
    std::vector<int> first;       // per output sample, the first source index
    std::vector<int> count;       // per output sample, the number of taps
    std::vector<float> weights;   // per output sample, `count` weights summing to 1
    int stride = 0;               // weights kept per output sample
};

Taps MakeTaps(int source, int target)
{
    const float scale = static_cast<float>(source) / static_cast<float>(target);
    // Enlarging keeps the kernel at its own width; shrinking stretches it over more source
    // samples. Going from 8 to 4 gives scale 2, support 4 and stride 9, while 4 to 8 gives support
    // 2 and stride 5.
    const float widen = std::max(1.0f, scale);
    const float support = KernelRadius * widen;
    Taps taps;
    taps.stride = static_cast<int>(std::ceil(support * 2.0f)) + 1;
    taps.first.resize(target);
    taps.count.resize(target);
    taps.weights.assign(static_cast<std::size_t>(target) * taps.stride, 0.0f);
    for (int i = 0; i < target; ++i) {
        // Lines up pixel centres rather than pixel corners, so the picture does not shift. From 4
        // to 8, output 0 has its centre at -0.25 and reads samples 0 and 1; output 3 has it at
        // 1.25 and reads 0 to 3.
        const float centre = (static_cast<float>(i) + 0.5f) * scale - 0.5f;
        const int first = std::max(0, static_cast<int>(std::floor(centre - support)) + 1);
        const int last = std::min(source - 1, static_cast<int>(std::ceil(centre + support)) - 1);
        float* weights = &taps.weights[static_cast<std::size_t>(i) * taps.stride];
        float sum = 0.0f;
        int count = 0;
        for (int s = first; s <= last && count < taps.stride; ++s, ++count) {
            weights[count] = CatmullRom((static_cast<float>(s) - centre) / widen);
            sum += weights[count];
        }
        if (count == 0 || sum == 0.0f) {
            // Past the edge: the nearest sample alone.
            taps.first[i] = std::clamp(static_cast<int>(std::lround(centre)), 0, source - 1);
            taps.count[i] = 1;
            weights[0] = 1.0f;
            continue;
        }
        // Taps cut off at the picture's edge leave a sum other than 1; dividing by it keeps an
        // even area at its own brightness there.
        for (int k = 0; k < count; ++k)
            weights[k] /= sum;
        taps.first[i] = first;
        taps.count[i] = count;
    }
    return taps;
}

} // namespace

Image Resample(const Image& picture, int width, int height)
{
    const int sourceWidth = picture.width, sourceHeight = picture.height;
    // Premultiplied floats, four per pixel.
    std::vector<float> source(static_cast<std::size_t>(sourceWidth) * sourceHeight * 4);
    for (std::size_t i = 0; i < source.size(); i += 4) {
        // Colour is scaled by alpha / 255 while alpha stays on the 0 to 255 scale, so
        // premultiplied colour never exceeds alpha. A value of 200 at alpha 128 becomes about
        // 100.4.
        const float alpha = picture.rgba[i + 3] / 255.0f;
        for (int c = 0; c < 3; ++c)
            source[i + c] = picture.rgba[i + c] * alpha;
        source[i + 3] = picture.rgba[i + 3];
    }

    const Taps across = MakeTaps(sourceWidth, width);
    std::vector<float> rows(static_cast<std::size_t>(width) * sourceHeight * 4, 0.0f);
    for (int y = 0; y < sourceHeight; ++y)
        for (int x = 0; x < width; ++x) {
            const float* weights = &across.weights[static_cast<std::size_t>(x) * across.stride];
            float* out = &rows[(static_cast<std::size_t>(y) * width + x) * 4];
            const float* in = &source[(static_cast<std::size_t>(y) * sourceWidth + across.first[x]) * 4];
            for (int k = 0; k < across.count[x]; ++k, in += 4)
                for (int c = 0; c < 4; ++c)
                    out[c] += weights[k] * in[c];
        }

    const Taps down = MakeTaps(sourceHeight, height);
    Image result{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    std::vector<float> sum(static_cast<std::size_t>(width) * 4);
    for (int y = 0; y < height; ++y) {
        // The accumulator is shared by the output rows, so it has to be cleared before each one.
        std::fill(sum.begin(), sum.end(), 0.0f);
        const float* weights = &down.weights[static_cast<std::size_t>(y) * down.stride];
        for (int k = 0; k < down.count[y]; ++k) {
            const float* in = &rows[static_cast<std::size_t>(down.first[y] + k) * width * 4];
            for (std::size_t i = 0; i < sum.size(); ++i)
                sum[i] += weights[k] * in[i];
        }
        std::uint8_t* out = &result.rgba[static_cast<std::size_t>(y) * width * 4];
        for (int x = 0; x < width; ++x) {
            const float* pixel = &sum[static_cast<std::size_t>(x) * 4];
            // The filter's negative lobes can overshoot: alpha stays in range
            // and colour never exceeds its alpha.
            const float alpha = std::clamp(pixel[3], 0.0f, 255.0f);
            // The rounded alpha decides whether colour is kept, but the unrounded one divides it.
            // An alpha of 0.3 is stored as 0 and its colour as black, so the division below runs
            // with alpha at 0.5 or more. Colour 100.4 at alpha 128 comes back as 200.
            const long storedAlpha = std::lround(alpha);
            out[x * 4 + 3] = static_cast<std::uint8_t>(storedAlpha);
            for (int c = 0; c < 3; ++c)
                out[x * 4 + c] = storedAlpha == 0
                                     ? 0
                                     : static_cast<std::uint8_t>(std::lround(
                                           std::clamp(pixel[c], 0.0f, alpha) * 255.0f / alpha));
        }
    }
    return result;
}

} // namespace Lumek
