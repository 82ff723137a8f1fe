#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/gl/GlTypes.h"
#include "engine/render/gl/OutsideFill.h"
#include "engine/render/gl/PixelRect.h"

namespace Lumek::Gl {

// An off-screen framebuffer: RGBA8 colour and a 24-bit depth buffer. With
// more than one sample it draws into multisampled renderbuffers and
// Resolve() blits them into a single-sample colour texture; with one sample
// it draws into that texture directly. The screen is one of these too.
class GlRenderTarget {
public:
    // `requestedSamples` is clamped to what the device offers for RGBA8 and
    // depth 24; 0 or 1 mean no multisampling. Throws GlError for a size GL
    // cannot hold or a framebuffer the driver will not complete.
    GlRenderTarget(int width, int height, int requestedSamples);
    ~GlRenderTarget();
    GlRenderTarget(const GlRenderTarget&) = delete;
    GlRenderTarget& operator=(const GlRenderTarget&) = delete;

    // Directs clears and draws here and sets the viewport to the whole target.
    // Every clear or draw into the target comes after a Bind: it is what
    // tells Resolve that there is something new to resolve.
    void Bind();
    // Makes the colour texture hold what was drawn (a no-op without
    // multisampling, or when nothing was bound for drawing since the last
    // resolve). Leaves this target bound.
    void Resolve();
    // Resolve for a target cleared to `background` before everything drawn
    // since, all of it inside `drawn`: only `drawn` is blitted, the rest of
    // the colour texture is cleared to `background`, which is what resolving
    // samples that all hold it gives.
    void ResolveInside(const PixelRect& drawn, glm::vec4 background);
    // Resolve for a target whose clear and drawing were limited to
    // `fill.inside`, with a clear there to the colour of `fill.rgba`: only
    // `inside` is resolved, and the rest of the colour texture keeps what it
    // held. ReadPixels and GlPixelReader give `fill.rgba` there; sampling
    // the texture there gives stale pixels, so only targets nothing samples
    // are drawn this way.
    void ResolveOnlyInside(const OutsideFill& fill);
    // The fill of the last ResolveOnlyInside; none once bound for drawing again.
    const std::optional<OutsideFill>& Unwritten() const { return _unwritten; }
    // Resolves, then writes Width() * Height() * 4 bytes of RGBA, top row
    // first. Leaves this target bound.
    void ReadPixels(std::uint8_t* outRgba);
    // Resolves and makes the colour texture what glReadPixels reads, rows
    // packed without padding.
    void BindForReading();

    // The single-sample colour texture, bottom row first like every GL
    // texture, so a panel with glTF-style UVs shows the target upright.
    // Resolve after drawing before sampling it.
    GlId ColorTexture() const { return _colorTexture; }
    // The single-sample framebuffer around ColorTexture(), a source for
    // blits once resolved.
    GlId ResolvedFramebuffer() const { return _resolveFramebuffer; }
    int Width() const { return _width; }
    int Height() const { return _height; }
    // The samples per pixel the driver gave: 1 without multisampling,
    // otherwise the clamped request (the driver may round it up to a count
    // it supports, never above the device's maximum).
    int Samples() const { return _samples; }

private:
    void Create(int requestedSamples);
    // Binds the framebuffer drawn into, without marking it drawn.
    void BindForDrawing();
    // Resolves `area` of the samples into the colour texture.
    void BlitSamples(const PixelRect& area);
    void Release();

    int _width;
    int _height;
    int _samples = 1;
    GlId _colorTexture = 0;
    GlId _resolveFramebuffer = 0;      // holds _colorTexture
    GlId _multisampleFramebuffer = 0;  // 0 without multisampling
    GlId _multisampleColor = 0;
    GlId _depth = 0;
    bool _resolved = false;  // the colour texture holds what was drawn
    std::optional<OutsideFill> _unwritten;
    std::vector<std::uint8_t> _readBuffer;  // GL's bottom-up rows during ReadPixels
};

}  // namespace Lumek::Gl
