#pragma once
#include <cstdint>

#include "engine/render/gl/GlTypes.h"

namespace Lumek::Gl {

// An RGBA8 texture with linear filtering and edges clamped. Pictures come in
// top row first; GL keeps the rows bottom first, like a render target's
// colour, and the shaders sample at (u, 1 - v), so with glTF-style UVs
// (v = 0 at the top of the picture) both show upright.
class GlTexture {
public:
    // `rgbaTopRowFirst` holds width * height * 4 bytes, or is null for a
    // transparent black texture. Throws GlError for a size GL cannot hold.
    GlTexture(int width, int height, const std::uint8_t* rgbaTopRowFirst);
    ~GlTexture();
    GlTexture(const GlTexture&) = delete;
    GlTexture& operator=(const GlTexture&) = delete;

    // Replaces the pixels, resizing when the size differs.
    void Update(int width, int height, const std::uint8_t* rgbaTopRowFirst);

    GlId Id() const { return _id; }
    int Width() const { return _width; }
    int Height() const { return _height; }

private:
    GlId _id = 0;
    int _width = 0;
    int _height = 0;
};

}  // namespace Lumek::Gl
