#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/image/Image.h"
#include "engine/render/GpuSlot.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/TextureSettings.h"

namespace Lumek {

namespace Gl {
class GlTexture;
}
class SharedPicture;

// A 2D picture kept readable on the processor side (RGBA8, top row first)
// and uploaded to the GPU when it is first drawn after a change. A picture
// loaded from encoded bytes shares its pixels and GL textures with every
// other texture loaded from the same bytes (SharedPicture) until it is
// changed, which gives it pixels of its own.
class Texture2D final : public Texture {
public:
    // How the picture is sampled when drawn: trilinear and clamped unless
    // changed (glTF import sets what the model's sampler says). Read at
    // every draw; a change makes the mipmap chain when newly wanted.
    Gl::TextureSettings settings;

    // An opaque white picture of that size. Throws ArgumentException for a
    // size outside the picture limits.
    Texture2D(int width, int height);
    ~Texture2D() override;

    // Takes the size and pixels of a PNG or JPEG picture, decoding it unless
    // a living texture was loaded from the same bytes. Bytes that are no such
    // picture leave the texture as it was and give false; this never throws
    // and logs nothing.
    bool LoadImage(std::span<const std::uint8_t> bytes);

    const Image& Pixels() const { return _decoded ? *_decoded : _pixels; }
    // Takes the picture's size and pixels. Throws ArgumentException when its
    // buffer does not hold width * height * 4 bytes or the size is outside
    // the picture limits.
    void SetPixels(Image image);

    // Copies the rectangle (x, y, width, height) of the active render
    // texture into this picture at (destX, destY). Both are measured in
    // pixels from the bottom-left corner, y upwards. Throws
    // InvalidOperationException when no render texture is active and
    // ArgumentException when a rectangle reaches outside its picture. The
    // GPU copy follows at the next Apply.
    void ReadPixels(int x, int y, int width, int height, int destX, int destY);
    // Marks the GPU copy stale: it is uploaded again the next time it is drawn.
    void Apply();

    std::vector<std::uint8_t> EncodeToPNG() const;

    Gl::GlId GpuTexture(RenderDevice& device) override;
    Gl::GlId MadeGpuTexture(const RenderDevice& device) const override;
    bool MayBeTransparent() const override;

protected:
    void OnDestroyObject() override;

private:
    // Gives a texture that shares a loaded picture pixels of its own, to change.
    void TakeOwnPixels();

    Image _pixels;                               // while it shares no picture
    std::shared_ptr<SharedPicture> _picture;     // the loaded picture it shares
    std::shared_ptr<const Image> _decoded;       // its pixels, kept after Destroy
    bool _stale = true;
    mutable int _transparency = -1;  // unknown until asked: 0 opaque, 1 not
    GpuSlot<Gl::GlTexture> _gpu;
};

}  // namespace Lumek
