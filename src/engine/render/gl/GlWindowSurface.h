#pragma once

namespace Lumek::Gl {

class GlContext;
class GlRenderTarget;

// A native window (EGLNativeWindowType: an X11 Window id on Linux, an
// ANativeWindow* on Android) that a presenting context shows a render target
// in. The window stays the host's: this holds only its EGL surface.
class GlWindowSurface {
public:
    struct Size {
        int width = 0;
        int height = 0;
    };

    // Throws GlError when the context cannot present (it was not made with
    // GlContext::CreatePresenting) or EGL refuses the window.
    GlWindowSurface(GlContext& context, void* nativeWindow);
    // Leaves the context current without a surface when this one was current.
    ~GlWindowSurface();
    GlWindowSurface(const GlWindowSurface&) = delete;
    GlWindowSurface& operator=(const GlWindowSurface&) = delete;

    // The window's size in pixels as EGL sees it now (it follows resizes).
    Size CurrentSize() const;
    // Makes the surface current with the context, copies `source` over the
    // whole window (stretched when the sizes differ) and swaps. False when
    // EGL reports the window gone; the surface is of no further use then.
    bool Present(GlRenderTarget& source);

private:
    GlContext& _context;
    void* _surface;  // EGLSurface
};

}  // namespace Lumek::Gl
