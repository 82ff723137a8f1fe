/*
 * Owns the framebuffers of an off-screen picture and tracks how far its colour texture is up to
 * date. Bind starts a round of drawing by clearing _resolved and _unwritten; one of the three
 * resolve methods then brings samples into the texture and sets _resolved, so further resolves
 * cost nothing until the next Bind. Reading goes through BindForReading and uses _unwritten to
 * tell which pixels must come from the fill instead of the texture.
 */
#include "engine/render/gl/GlRenderTarget.h"

#include "engine/render/gl/GlSampling.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>

#include "engine/render/gl/GlCheck.h"
#include "engine/render/gl/GlError.h"

namespace Lumek::Gl {

namespace {

// The size must fit a texture, the renderbuffers and the viewport alike, so the tightest limit
// wins: limits of 16384, 8192 and 16384 x 16384 give 8192.
int LargestSize() {
    GLint renderbuffer = 0;
    GLint texture = 0;
    GLint viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    return std::min({renderbuffer, texture, viewport[0], viewport[1]});
}

// The most samples a renderbuffer of `format` can have (GL lists the counts
// in decreasing order).
int LargestSamples(GLenum format) {
    GLint counts = 0;
    glGetInternalformativ(GL_RENDERBUFFER, format, GL_NUM_SAMPLE_COUNTS, 1, &counts);
    if (counts < 1) return 1;
    GLint largest = 1;
    // Room for one value is enough, because the first count listed is the largest.
    glGetInternalformativ(GL_RENDERBUFFER, format, GL_SAMPLES, 1, &largest);
    return std::max(largest, 1);
}

// Checks the framebuffer bound at the moment, so call it before binding another.
void ThrowUnlessComplete(const char* which) {
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE) return;
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", status);
    throw GlError(std::string("The render target's ") + which + " framebuffer is incomplete (status " + code + ")");
}

}  // namespace

GlRenderTarget::GlRenderTarget(int width, int height, int requestedSamples) : _width(width), _height(height) {
    ThrowOnBadSize("A render target", width, height, LargestSize());
    // The destructor does not run when a constructor throws, so whatever Create made so far is
    // released here.
    try {
        Create(requestedSamples);
    } catch (...) {
        Release();
        throw;
    }
}

GlRenderTarget::~GlRenderTarget() { Release(); }

void GlRenderTarget::Create(int requestedSamples) {
    glGenTextures(1, &_colorTexture);
    glBindTexture(GL_TEXTURE_2D, _colorTexture);
    ApplySampling(TextureSettings::LinearClamped());
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, _width, _height);

    GLint maxSamples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Colour and depth must have matching sample counts in one framebuffer, so the smaller limit
    // holds for both. With limits of 4 for colour and 8 for depth, a request of 8 gives 4; a
    // request of 0 gives 1.
    const int largest = std::min({maxSamples, LargestSamples(GL_RGBA8), LargestSamples(GL_DEPTH_COMPONENT24)});
    const int samples = std::clamp(requestedSamples, 1, std::max(largest, 1));

    glGenRenderbuffers(1, &_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, _depth);
    glGenFramebuffers(1, &_resolveFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, _resolveFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _colorTexture, 0);

    // Drawing goes straight into the texture here, so depth joins the resolve framebuffer.
    // _multisampleFramebuffer stays 0, which the other methods test to skip blitting.
    if (samples == 1) {
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, _width, _height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depth);
        ThrowOnGlError("Creating a render target");
        ThrowUnlessComplete("single-sample");
        return;
    }
    ThrowOnGlError("Creating a render target's resolve texture");
    ThrowUnlessComplete("resolve");

    // _depth is still the bound renderbuffer and must get its storage before _multisampleColor is
    // bound.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, _width, _height);
    glGenRenderbuffers(1, &_multisampleColor);
    glBindRenderbuffer(GL_RENDERBUFFER, _multisampleColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, _width, _height);
    GLint given = samples;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &given);
    _samples = std::max(given, 1);

    glGenFramebuffers(1, &_multisampleFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, _multisampleFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _multisampleColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depth);
    ThrowOnGlError("Creating a multisampled render target");
    ThrowUnlessComplete("multisampled");
}

// Also works on a half-built target: names not yet made are 0, which GL ignores when deleting.
void GlRenderTarget::Release() {
    glDeleteFramebuffers(1, &_multisampleFramebuffer);
    glDeleteFramebuffers(1, &_resolveFramebuffer);
    glDeleteRenderbuffers(1, &_multisampleColor);
    glDeleteRenderbuffers(1, &_depth);
    glDeleteTextures(1, &_colorTexture);
}

void GlRenderTarget::Bind() {
    BindForDrawing();
    _resolved = false;
    _unwritten.reset();
}

// Kept apart from Bind so that the resolve methods can restore the binding and viewport without
// marking the texture out of date again.
void GlRenderTarget::BindForDrawing() {
    glBindFramebuffer(GL_FRAMEBUFFER, _multisampleFramebuffer != 0 ? _multisampleFramebuffer : _resolveFramebuffer);
    glViewport(0, 0, _width, _height);
}

// Source and destination use the same corners, as GL ES requires when blitting from multisampled
// buffers: x 10, y 20, 30 wide and 40 high runs from (10, 20) to (40, 60). Read and draw bindings
// differ afterwards, so callers follow with BindForDrawing.
void GlRenderTarget::BlitSamples(const PixelRect& area) {
    if (area.Empty()) return;
    const int right = area.x + area.width;
    const int top = area.y + area.height;
    // A scissor box left by the last draw would clip the blit.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _multisampleFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _resolveFramebuffer);
    glBlitFramebuffer(area.x, area.y, right, top, area.x, area.y, right, top, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

void GlRenderTarget::Resolve() {
    // A frame drawn once and then shown and read back is resolved once: on
    // llvmpipe the blit costs about as much as drawing the frame.
    if (_multisampleFramebuffer != 0 && !_resolved) BlitSamples(PixelRect{0, 0, _width, _height});
    // Set without multisampling too. The partial resolves also set it, so a Resolve after one of
    // them leaves the texture as it is.
    _resolved = true;
    BindForDrawing();
}

void GlRenderTarget::ResolveInside(const PixelRect& drawn, glm::vec4 background) {
    if (_multisampleFramebuffer != 0 && !_resolved) {
        glBindFramebuffer(GL_FRAMEBUFFER, _resolveFramebuffer);
        // Scissor, dithering and colour mask all affect glClear, so they are reset for the
        // background to reach every pixel unchanged.
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_DITHER);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(background.r, background.g, background.b, background.a);
        glClear(GL_COLOR_BUFFER_BIT);
        // Must follow the clear, which would wipe the blitted pixels. An empty rectangle blits
        // nothing and leaves plain background.
        BlitSamples(drawn);
    }
    _resolved = true;
    BindForDrawing();
}

void GlRenderTarget::ResolveOnlyInside(const OutsideFill& fill) {
    if (_multisampleFramebuffer != 0 && !_resolved) BlitSamples(fill.inside);
    _resolved = true;
    // Recorded even without multisampling, so reading back gives the fill outside the rectangle in
    // either case.
    _unwritten = fill;
    BindForDrawing();
}

void GlRenderTarget::BindForReading() {
    Resolve();
    // Only the read binding moves; glReadPixels cannot read from a multisampled framebuffer.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _resolveFramebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
}

void GlRenderTarget::ReadPixels(std::uint8_t* outRgba) {
    BindForReading();
    // After ResolveOnlyInside only the fill's rectangle is fetched, and CopyReadBack supplies the
    // rest of the picture.
    const PixelRect read = ReadArea(_unwritten, _width, _height);
    _readBuffer.resize(RgbaBytes(read));
    if (!read.Empty())
        glReadPixels(read.x, read.y, read.width, read.height, GL_RGBA, GL_UNSIGNED_BYTE, _readBuffer.data());
    CopyReadBack(_readBuffer.data(), _unwritten, outRgba, _width, _height);
    // Comes last because it drops _unwritten, which the copy above still needs. It also marks the
    // target as drawn into, so the next resolve blits again.
    Bind();
}

}  // namespace Lumek::Gl
