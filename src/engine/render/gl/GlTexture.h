#pragma once
#include <cstdint>

#include "engine/render/gl/GlTypes.h"
#include "engine/render/gl/TextureSettings.h"

namespace Lumek::Gl {

// An RGBA8 texture sampled as its settings say. Pictures come in top row
// first; GL keeps the rows bottom first, like a render target's colour, and
// the shaders sample at (u, 1 - v), so with glTF-style UVs (v = 0 at the top
// of the picture) both show upright. When the settings want mipmaps, the
// chain is made by GL from the pixels at every upload (RGBA8 is a format GL
// makes mipmaps of at any size, a power of two or not).
class GlTexture {
public:
    // `rgbaTopRowFirst` holds width * height * 4 bytes, or is null for a
    // transparent black texture. Throws GlError for a size GL cannot hold.
    GlTexture(int width, int height, const std::uint8_t* rgbaTopRowFirst, const TextureSettings& settings = {});
    ~GlTexture();
    GlTexture(const GlTexture&) = delete;
    GlTexture& operator=(const GlTexture&) = delete;

    // Replaces the pixels, resizing when the size differs.
    void Update(int width, int height, const std::uint8_t* rgbaTopRowFirst);
    // Samples the texture anew, making its mipmap chain when the new settings
    // want one and the texture has none yet.
    void SetSettings(const TextureSettings& settings);

    GlId Id() const { return _id; }
    int Width() const { return _width; }
    int Height() const { return _height; }
    const TextureSettings& Settings() const { return _settings; }

private:
    void MakeMipmapsIfWanted();

    GlId _id = 0;
    int _width = 0;
    int _height = 0;
    TextureSettings _settings;
    bool _hasMipmaps = false;  // levels below the full size match its pixels
};

}  // namespace Lumek::Gl
