#pragma once

namespace Lumek::Gl {

enum class TextureFilter { Nearest, Linear };

// How a minified texture blends between its mipmap levels. None: the texture
// has no mipmap chain and is sampled from its full-size pixels only.
enum class MipmapFilter { None, Nearest, Linear };

// What a coordinate outside 0 to 1 shows: the picture again, the edge
// texel, or the picture mirrored every other time.
enum class TextureWrap { Repeat, Clamp, MirroredRepeat };

// How a texture is sampled. Default constructed: trilinear (linear within
// and between mipmap levels), edges clamped; the player's setting for
// pictures it loads, which are mostly drawn smaller than they are.
struct TextureSettings {
    TextureFilter magFilter = TextureFilter::Linear;
    TextureFilter minFilter = TextureFilter::Linear;
    MipmapFilter mipmaps = MipmapFilter::Linear;
    TextureWrap wrapU = TextureWrap::Clamp;
    TextureWrap wrapV = TextureWrap::Clamp;

    bool WantsMipmaps() const { return mipmaps != MipmapFilter::None; }
    bool operator==(const TextureSettings&) const = default;

    // Trilinear, repeating: glTF's sampling for a texture without sampler.
    static constexpr TextureSettings TrilinearRepeat() {
        TextureSettings settings;
        settings.wrapU = TextureWrap::Repeat;
        settings.wrapV = TextureWrap::Repeat;
        return settings;
    }
    // Linear without mipmaps, clamped: render targets, whose pixels change
    // at every draw.
    static constexpr TextureSettings LinearClamped() {
        TextureSettings settings;
        settings.mipmaps = MipmapFilter::None;
        return settings;
    }
};

}  // namespace Lumek::Gl
