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
    // display exists but gives no GL ES 3 context.
    static std::shared_ptr<GlContext> Create();

    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    // Makes this context current on the calling thread.
    void MakeCurrent();
    // Asks EGL whether this context is current on the calling thread; a host
    // application may have made its own current since we last did.
    bool IsCurrent() const;
    // The most samples a multisampled render target can have.
    int MaxSamples() const { return _maxSamples; }
    // GL_RENDERER, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)".
    std::string Renderer() const { return _renderer; }
    // GL_VERSION, e.g. "OpenGL ES 3.2 Mesa 22.3.6".
    std::string Version() const { return _version; }

private:
    GlContext(std::shared_ptr<EglDisplay> display, void* context, void* surface);

    std::shared_ptr<EglDisplay> _display;
    void* _context;  // EGLContext
    void* _surface;  // EGLSurface; EGL_NO_SURFACE on a surfaceless display
    int _maxSamples = 1;
    std::string _renderer;
    std::string _version;
};

}  // namespace Lumek::Gl
