/*
 * Keeps the requested size and samples on the CPU side and makes the GPU target from them at first
 * use. Whatever needs the target goes through GpuTarget, which reuses the one in the slot or makes
 * and clears a new one; MadeGpuTexture only looks. Changing the samples or destroying the object
 * empties the slot.
 */
#include "engine/render/RenderTexture.h"

#include <atomic>
#include <string>

#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/GlDevice.h"
#include "engine/render/gl/GlRenderTarget.h"

namespace Lumek {

namespace {

void CheckSamples(int samples) {
    if (samples < 1) {
        throw ArgumentException("A render texture needs at least 1 sample per pixel, not " + std::to_string(samples));
    }
}

// Content asks for 8 samples where a device offers 4: say so once, not at
// every target.
void NoteClamp(int requested, int offered) {
    static std::atomic<bool> noted{false};
    // The exchange lets one caller through even when several threads race; a later clamp with
    // other numbers stays silent too.
    if (noted.exchange(true)) return;
    Log::InfoFormat("RenderTexture: {0} anti-aliasing samples asked for; the device offers at most {1}, so {1} are used",
                    requested, offered);
}

}  // namespace

RenderTexture::RenderTexture(int width, int height, int depthBits, RenderTextureFormat format, int antiAliasing)
    : Texture({}, width, height), _depth(depthBits), _format(format) {
    if (depthBits != 0 && depthBits != 16 && depthBits != 24 && depthBits != 32) {
        throw ArgumentException("A render texture's depth buffer has 0, 16, 24 or 32 bits, not " +
                                std::to_string(depthBits));
    }
    CheckSamples(antiAliasing);
    _antiAliasing = antiAliasing;
}

RenderTexture::~RenderTexture() = default;

void RenderTexture::SetAntiAliasing(int samples) {
    CheckSamples(samples);
    // An unchanged count keeps the target and its picture; going from 1 to 4 drops both.
    if (samples == _antiAliasing) return;
    _antiAliasing = samples;
    _gpu.Reset();
}

// With 8 asked for and 4 offered, antiAliasing() stays 8 while this gives 4.
int RenderTexture::Samples() { return GpuTarget(RenderSystem::Current().Device()).Samples(); }

RenderTexture* RenderTexture::active() { return RenderSystem::Current().ActiveTarget(); }

void RenderTexture::SetActive(RenderTexture* target) { RenderSystem::Current().SetActiveTarget(target); }

Gl::GlRenderTarget& RenderTexture::GpuTarget(RenderDevice& device) {
    if (Gl::GlRenderTarget* existing = _gpu.Get(device)) {
        device.MakeCurrent();
        return *existing;
    }
    NoteSampleLimit(device);
    Gl::GlRenderTarget& made = _gpu.Make(device, width(), height(), _antiAliasing);
    // Clear acts on the bound target, and new GL storage has undefined content until it is
    // cleared.
    made.Bind();
    device.Device().Clear(glm::vec4(0.0f), true, true);
    return made;
}

void RenderTexture::NoteSampleLimit(RenderDevice& device) const {
    const int offered = device.Context().MaxSamples();
    if (_antiAliasing > offered) NoteClamp(_antiAliasing, offered);
}

Gl::GlId RenderTexture::MadeGpuTexture(const RenderDevice& device) const {
    const Gl::GlRenderTarget* target = _gpu.Get(device);
    // 0 is GL's name for no texture.
    return target ? target->ColorTexture() : 0;
}

Gl::GlId RenderTexture::GpuTexture(RenderDevice& device) { return GpuTarget(device).ColorTexture(); }

void RenderTexture::OnDestroyObject() { _gpu.Reset(); }

}  // namespace Lumek
