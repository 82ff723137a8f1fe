#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "engine/image/Image.h"
#include "engine/render/GpuSlot.h"
#include "engine/render/gl/GlTypes.h"
#include "engine/render/gl/TextureSettings.h"

namespace Lumek {

class RenderDevice;

namespace Gl {
class GlTexture;
}

// A decoded picture that never changes, with its GL textures: one per
// device and sampling. Every texture loaded from the same encoded bytes
// while one of them lives shares it, so copies of a model decode and upload
// each picture once. Its GL textures go when the last texture lets go.
class SharedPicture {
public:
    explicit SharedPicture(Image pixels);
    ~SharedPicture();
    SharedPicture(const SharedPicture&) = delete;
    SharedPicture& operator=(const SharedPicture&) = delete;

    // The picture for `encoded` (PNG or JPEG), decoded only when no living
    // picture came from the same bytes. Null when the bytes are no picture
    // the player reads. Any thread.
    static std::shared_ptr<SharedPicture> Decode(std::span<const std::uint8_t> encoded);

    // Held apart from the GL textures, so a destroyed texture keeps its
    // pixels without keeping GPU memory.
    const std::shared_ptr<const Image>& Pixels() const { return _pixels; }
    bool MayBeTransparent() const { return _transparent; }

    // The GL texture on `device` sampled with `settings`, made first when
    // missing (main thread, as every upload).
    Gl::GlId GpuTexture(RenderDevice& device, const Gl::TextureSettings& settings);
    // That texture when it exists, else 0. Makes nothing; any drawing thread.
    Gl::GlId MadeGpuTexture(const RenderDevice& device, const Gl::TextureSettings& settings) const;

private:
    struct Upload;
    // The upload sampled with `settings`, on any devices.
    Upload* Find(const Gl::TextureSettings& settings) const;

    const std::shared_ptr<const Image> _pixels;
    const bool _transparent;
    mutable std::mutex _uploadsMutex;
    std::vector<std::unique_ptr<Upload>> _uploads;
};

}  // namespace Lumek
