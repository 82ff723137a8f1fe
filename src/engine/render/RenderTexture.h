#pragma once
#include "engine/render/GpuSlot.h"
#include "engine/render/RenderTextureFormat.h"
#include "engine/render/Texture.h"

namespace Lumek {

namespace Gl {
class GlRenderTarget;
}

// An off-screen target that cameras draw into and materials can show. The
// GPU target (RGBA8 colour, 24-bit depth, multisampled when asked and
// resolved after each camera) is made when first used.
class RenderTexture final : public Texture {
public:
    // Throws ArgumentException for a size outside the picture limits, a
    // depth other than 0, 16, 24 or 32 bits, or fewer than 1 sample. The
    // device target always has a 24-bit depth buffer.
    RenderTexture(int width, int height, int depthBits, RenderTextureFormat format = RenderTextureFormat::ARGB32,
                  int antiAliasing = 1);
    ~RenderTexture() override;

    int depth() const { return _depth; }
    RenderTextureFormat format() const { return _format; }
    // The samples per pixel asked for.
    int antiAliasing() const { return _antiAliasing; }
    // Asks for `samples` per pixel (at least 1); the GPU target is made anew
    // at its next use. A request above what the device offers is clamped to
    // its maximum, and the first clamp in the process is logged.
    void SetAntiAliasing(int samples);
    // The samples per pixel the device gave (makes the GPU target).
    int Samples();

    // The target that pixel read-back reads from, in the current player;
    // null when none is (the screen is not readable this way).
    static RenderTexture* active();
    // `target` must be owned by a shared_ptr, or be null.
    static void SetActive(RenderTexture* target);

    // Logs, once in the process, that the samples asked for pass what
    // `device` offers, as making the GPU target does; makes nothing (for a
    // render thread that draws this target's size and samples on its own).
    void NoteSampleLimit(RenderDevice& device) const;
    // The GPU target on `device`, made (and cleared to transparent black)
    // when it does not exist there yet.
    Gl::GlRenderTarget& GpuTarget(RenderDevice& device);
    Gl::GlId GpuTexture(RenderDevice& device) override;
    Gl::GlId MadeGpuTexture(const RenderDevice& device) const override;
    bool MayBeTransparent() const override { return true; }

protected:
    void OnDestroyObject() override;

private:
    int _depth;
    RenderTextureFormat _format;
    int _antiAliasing = 1;
    GpuSlot<Gl::GlRenderTarget> _gpu;
};

}  // namespace Lumek
