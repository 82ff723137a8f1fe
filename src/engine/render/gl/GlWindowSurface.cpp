/*
 * Shows a render target in a native window through an EGL window surface. The constructor picks a
 * config and creates the surface, throwing GlError on failure; Present then makes it current,
 * resolves the source, blits it to the default framebuffer and swaps. The context is held by
 * reference and used again in the destructor, so it must outlive the surface.
 */
#include "engine/render/gl/GlWindowSurface.h"

#include <EGL/egl.h>
#include <GLES3/gl3.h>

#include "engine/render/gl/EglDisplay.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/GlError.h"
#include "engine/render/gl/GlRenderTarget.h"

namespace Lumek::Gl {

namespace {

// An opaque RGB8 config that can back a window. The context is configless, so
// any window config suits it; one without alpha matches the usual 24-bit
// window visuals (a config with alpha would ask for a 32-bit one).
EGLConfig ChooseWindowConfig(EGLDisplay display, const std::string& platform) {
    const EGLint attributes[] = {
        EGL_SURFACE_TYPE, EGL_WINDOW_BIT,
        EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8,
        EGL_NONE,
    };
    EGLConfig configs[64];
    EGLint count = 0;
    // A search that matches nothing still succeeds, so the count is tested as well.
    if (eglChooseConfig(display, attributes, configs, 64, &count) != EGL_TRUE || count < 1) {
        throw GlError("Cannot present into the window: the " + platform + " EGL display has no RGB8 window config");
    }
    // EGL's default alpha size of 0 is only a minimum, so the list may hold configs with alpha and
    // each has to be asked.
    for (EGLint i = 0; i < count; ++i) {
        EGLint alpha = 0;
        if (eglGetConfigAttrib(display, configs[i], EGL_ALPHA_SIZE, &alpha) == EGL_TRUE && alpha == 0) return configs[i];
    }
    return configs[0];
}

}  // namespace

GlWindowSurface::GlWindowSurface(GlContext& context, void* nativeWindow) : _context(context) {
    const EglDisplay& display = context.GetDisplay();
    if (!context.CanPresent()) {
        throw GlError("Cannot present into a window: the player's context is on the " + display.Platform() +
                      " EGL display, which has no windows");
    }
    if (nativeWindow == nullptr) throw GlError("Cannot present into a window: no window given");
    EGLDisplay handle = display.Handle();
    EGLConfig config = ChooseWindowConfig(handle, display.Platform());
    _surface = eglCreateWindowSurface(handle, config, reinterpret_cast<EGLNativeWindowType>(nativeWindow), nullptr);
    if (_surface == EGL_NO_SURFACE) {
        throw GlError("Cannot present into the window: eglCreateWindowSurface failed with " +
                      EglErrorText(eglGetError()));
    }
}

GlWindowSurface::~GlWindowSurface() {
    EGLDisplay handle = _context.GetDisplay().Handle();
    // EGL puts off destroying a surface while it is current, so the context lets go of it first.
    if (eglGetCurrentSurface(EGL_DRAW) == _surface) _context.MakeCurrent();
    eglDestroySurface(handle, _surface);
}

GlWindowSurface::Size GlWindowSurface::CurrentSize() const {
    EGLDisplay handle = _context.GetDisplay().Handle();
    // A failed query leaves its field at 0, which Present takes as nothing to copy into.
    Size size;
    eglQuerySurface(handle, _surface, EGL_WIDTH, &size.width);
    eglQuerySurface(handle, _surface, EGL_HEIGHT, &size.height);
    return size;
}

bool GlWindowSurface::Present(GlRenderTarget& source) {
    EGLDisplay handle = _context.GetDisplay().Handle();
    // Switching is skipped when this surface and context are already current on the thread.
    if (eglGetCurrentSurface(EGL_DRAW) != _surface || eglGetCurrentContext() != _context.Handle()) {
        if (eglMakeCurrent(handle, _surface, _surface, _context.Handle()) != EGL_TRUE) return false;
    }
    const Size size = CurrentSize();
    source.Resolve();
    // An empty window skips only the blit; the swap still runs and its result still tells the
    // caller whether presenting worked.
    if (size.width > 0 && size.height > 0) {
        // Both are bottom row first, so the copy needs no flip.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, source.ResolvedFramebuffer());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // The scissor test clips blits too, so a rectangle left on by earlier drawing would cut
        // the picture.
        glDisable(GL_SCISSOR_TEST);
        const bool sameSize = size.width == source.Width() && size.height == source.Height();
        // Equal sizes copy pixel for pixel; 1280x720 into 1920x1080 is stretched with linear
        // filtering.
        glBlitFramebuffer(0, 0, source.Width(), source.Height(), 0, 0, size.width, size.height, GL_COLOR_BUFFER_BIT,
                          sameSize ? GL_NEAREST : GL_LINEAR);
    }
    const bool swapped = eglSwapBuffers(handle, _surface) == EGL_TRUE;
    // Runs whether or not the swap worked, so that later drawing does not go to the window.
    source.Bind();
    return swapped;
}

}  // namespace Lumek::Gl
