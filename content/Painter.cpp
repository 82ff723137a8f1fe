/*
 * Rasterises distance-based shapes into an 8-bit RGBA picture with straight alpha. The constructor
 * lays down the background; each Fill then visits the pixels around its shape, turns distance into
 * coverage and passes the paint's colour to Blend, which composites it over the stored pixel.
 * Later fills therefore cover earlier ones, and Shade affects only what was drawn before it is
 * called. Hex and Noise are stateless helpers for making colours and patterns.
 */
#include "Painter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Exceptions.h"

namespace Lumek::Content {

namespace {

// Unsigned arithmetic wraps, so negative cells hash as well as positive ones. The 24 bits kept at
// the end fit a float exactly, which holds the result within 0 to 1.
float Hash(int x, int y, std::uint32_t seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                      seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0xFFFFFF);
}

// The slope is zero at 0 and 1, so noise shows no crease where two cells meet.
float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }

}  // namespace

glm::vec4 Hex(std::uint32_t rgb, float alpha) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgb & 0xFF) / 255.0f, alpha};
}

float Noise(glm::vec2 p, float scale, std::uint32_t seed) {
    const glm::vec2 q = p / scale;
    // Rounding down, not toward zero, keeps f in [0, 1) left of the origin: p.x = -3 with scale 8
    // gives q = -0.375, cell -1 and f = 0.625. The scale must not be zero.
    const glm::vec2 cell = glm::floor(q);
    const glm::vec2 f = q - cell;
    const int x = static_cast<int>(cell.x);
    const int y = static_cast<int>(cell.y);
    const float top = glm::mix(Hash(x, y, seed), Hash(x + 1, y, seed), Smooth(f.x));
    const float bottom = glm::mix(Hash(x, y + 1, seed), Hash(x + 1, y + 1, seed), Smooth(f.x));
    return glm::mix(top, bottom, Smooth(f.y));
}

Painter::Painter(int width, int height, glm::vec4 background) {
    // Checked before the resize, where a negative size would turn into a huge unsigned one.
    if (width < 1 || height < 1 || width > 4096 || height > 4096) {
        throw ArgumentException("Picture size " + std::to_string(width) + "x" + std::to_string(height) +
                                " is outside 1 to 4096.");
    }
    _image.width = width;
    _image.height = height;
    _image.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    const glm::vec4 clamped = glm::clamp(background, 0.0f, 1.0f);
    for (std::size_t i = 0; i < _image.rgba.size(); ++i) {
        _image.rgba[i] = static_cast<std::uint8_t>(std::lround(clamped[static_cast<int>(i % 4)] * 255.0f));
    }
}

void Painter::Fill(const Sdf::Shape& shape, glm::vec4 colour) {
    Fill(shape, [colour](glm::vec2) { return colour; });
}

void Painter::Fill(const Sdf::Shape& shape, const Paint& paint) {
    // The margin leaves room for the soft edge, which reaches half a pixel past the outline.
    // Clamping to the picture keeps Blend's index valid, and a shape wholly outside leaves an
    // empty range.
    const int x0 = std::max(0, static_cast<int>(std::floor(shape.low.x)) - 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(shape.low.y)) - 1);
    const int x1 = std::min(_image.width - 1, static_cast<int>(std::ceil(shape.high.x)) + 1);
    const int y1 = std::min(_image.height - 1, static_cast<int>(std::ceil(shape.high.y)) + 1);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const glm::vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            // Distances are negative inside: -0.5 or less covers the pixel fully, 0 covers half,
            // 0.2 gives 0.3, and 0.5 or more leaves it untouched.
            const float coverage = std::clamp(0.5f - shape.distance(p), 0.0f, 1.0f);
            if (coverage > 0.0f) {
                glm::vec4 colour = paint(p);
                colour.a *= coverage;
                Blend(x, y, colour);
            }
        }
    }
}

void Painter::Blend(int x, int y, glm::vec4 colour) {
    std::uint8_t* pixel = &_image.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(_image.width) +
                                        static_cast<std::size_t>(x)) * 4];
    const glm::vec4 under(pixel[0] / 255.0f, pixel[1] / 255.0f, pixel[2] / 255.0f, pixel[3] / 255.0f);
    const glm::vec4 over = glm::clamp(colour, 0.0f, 1.0f);
    const float alpha = over.a + under.a * (1.0f - over.a);
    glm::vec3 rgb(0.0f);
    // When both layers are fully transparent there is no colour to recover, and dividing would
    // give NaN.
    if (alpha > 0.0f) {
        rgb = (glm::vec3(over) * over.a + glm::vec3(under) * under.a * (1.0f - over.a)) / alpha;
    }
    for (int c = 0; c < 3; ++c) {
        pixel[c] = static_cast<std::uint8_t>(std::lround(std::clamp(rgb[c], 0.0f, 1.0f) * 255.0f));
    }
    pixel[3] = static_cast<std::uint8_t>(std::lround(alpha * 255.0f));
}

void Painter::Shade(const std::function<float(glm::vec2)>& factor) {
    for (int y = 0; y < _image.height; ++y) {
        for (int x = 0; x < _image.width; ++x) {
            const float f = factor({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
            std::uint8_t* pixel = &_image.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(_image.width) +
                                                static_cast<std::size_t>(x)) * 4];
            for (int c = 0; c < 3; ++c) {
                // Clamped while still a wide integer, because the narrowing cast would wrap: 200
                // scaled by 1.5 is 300 and is stored as 255.
                pixel[c] = static_cast<std::uint8_t>(std::clamp(std::lround(pixel[c] * f), 0l, 255l));
            }
        }
    }
}

}  // namespace Lumek::Content
