#pragma once

namespace Lumek::Gl {

// The EGL context current on the calling thread, with its display and
// surfaces, taken so that it can be made current again later.
class CurrentContext {
public:
    static CurrentContext Take();

    // Makes the taken context current again unless it still is. When none was
    // current, whatever is current now stays. False when EGL refuses (the
    // context was destroyed meanwhile).
    bool Restore() const;

private:
    void* _display = nullptr;  // EGLDisplay
    void* _draw = nullptr;     // EGLSurface
    void* _read = nullptr;     // EGLSurface
    void* _context = nullptr;  // EGLContext
};

}  // namespace Lumek::Gl
