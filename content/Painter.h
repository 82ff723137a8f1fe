#pragma once
#include <cstdint>
#include <functional>

#include <glm/glm.hpp>

#include "Sdf.h"
#include "engine/image/Image.h"

namespace Lumek::Content {

// A colour from 0xRRGGBB, with straight alpha.
glm::vec4 Hex(std::uint32_t rgb, float alpha = 1.0f);

// Smooth value noise in [0, 1] with features about `scale` pixels apart;
// the same seed always gives the same pattern.
float Noise(glm::vec2 p, float scale, std::uint32_t seed);

// Draws anti-aliased shapes into an RGBA picture, blending each over what is
// already there. Pixel (x, y) is sampled at its centre (x + 0.5, y + 0.5).
class Painter {
public:
    using Paint = std::function<glm::vec4(glm::vec2)>;

    Painter(int width, int height, glm::vec4 background);

    int Width() const { return _image.width; }
    int Height() const { return _image.height; }

    void Fill(const Sdf::Shape& shape, glm::vec4 colour);
    // Fills with a colour that varies over the picture (gradients, patterns).
    void Fill(const Sdf::Shape& shape, const Paint& paint);
    // Scales the colour (not the alpha) of every pixel by `factor(position)`,
    // e.g. to bake light and shade into a picture.
    void Shade(const std::function<float(glm::vec2)>& factor);

    const Image& Picture() const { return _image; }

private:
    void Blend(int x, int y, glm::vec4 colour);

    Image _image;
};

}  // namespace Lumek::Content
