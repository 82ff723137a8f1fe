#pragma once
#include <memory>
#include <string>

namespace Lumek::Gl {

class EglDisplay;

// A headless GL ES 3 context: one per player. Every GL object of this layer
// is created, used and destroyed while the player's context is current on
// the calling thread; Create leaves the new context current.
class GlContext {
public:
    // Opens the process's EGL display (the surfaceless Mesa platform, else the
    // default display with a small pbuffer) and makes a GL ES 3 context
    // current. Throws GlNoDisplayError when no display exists, GlError when a
    // display exists but gives no GL ES 3 context. With `shareWith`, the new
    // context lives on its display and shares its textures, buffers and
    // programs (not its vertex arrays or framebuffers), so another thread can
    // draw what that context uploaded.
    static std::shared_ptr<GlContext> Create(const GlContext* shareWith = nullptr);
    // A context on the window system's display (EglDisplay::
    // AcquireWindowSystem), able to present into native windows and current
    // without a surface otherwise. Throws GlNoDisplayError without a window
    // system, GlError when its display cannot make a context without a
    // config and a surface.
    static std::shared_ptr<GlContext> CreatePresenting();
    // A context on the device display (EglDisplay::AcquireDevice), which
    // shares nothing with contexts on the others. Throws GlNoDisplayError
    // without one, GlError when it gives no GL ES 3 context.
    static std::shared_ptr<GlContext> CreateOnDevice();

    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    // Makes this context current on the calling thread.
    void MakeCurrent();
    // Makes no context current on the calling thread, so that GL calls there
    // touch no context at all (releasing objects of a context that was lost).
    static void MakeNoneCurrent();
    // Asks EGL whether this context is current on the calling thread; a host
    // application may have made its own current since we last did.
    bool IsCurrent() const;
    // Makes no context current on the calling thread, so another thread may
    // make this one current.
    void Release();
    // Waits until every command given on this context (which must be
    // current) has run, so contexts sharing its objects see them complete.
    void Finish();
    // Window surfaces can be made for this context (see GlWindowSurface).
    bool CanPresent() const;
    // The EGLContext and its display, for the GL layer's own EGL calls.
    void* Handle() const { return _context; }
    const EglDisplay& GetDisplay() const { return *_display; }
    // The most samples a multisampled render target can have.
    int MaxSamples() const { return _maxSamples; }
    // GL_RENDERER, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)".
    std::string Renderer() const { return _renderer; }
    // GL_VERSION, e.g. "OpenGL ES 3.2 Mesa 22.3.6".
    std::string Version() const { return _version; }

private:
    static std::shared_ptr<GlContext> CreateOn(std::shared_ptr<EglDisplay> display, const GlContext* shareWith);
    GlContext(std::shared_ptr<EglDisplay> display, void* context, void* surface);

    std::shared_ptr<EglDisplay> _display;
    void* _context;  // EGLContext
    void* _surface;  // EGLSurface; EGL_NO_SURFACE on a surfaceless display
    int _maxSamples = 1;
    std::string _renderer;
    std::string _version;
};

}  // namespace Lumek::Gl
