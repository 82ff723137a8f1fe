/*
 * Records the calling thread's EGL binding and later rebinds it. The context field alone marks an
 * empty snapshot, and a changed draw or read surface is enough to rebind even when the context is
 * still current.
 */
#include "engine/render/gl/CurrentContext.h"

#include <EGL/egl.h>

namespace Lumek::Gl {

CurrentContext CurrentContext::Take() {
    CurrentContext taken;
    taken._context = eglGetCurrentContext();
    if (taken._context == EGL_NO_CONTEXT) return taken;
    taken._display = eglGetCurrentDisplay();
    taken._draw = eglGetCurrentSurface(EGL_DRAW);
    taken._read = eglGetCurrentSurface(EGL_READ);
    return taken;
}

bool CurrentContext::Restore() const {
    if (_context == EGL_NO_CONTEXT) return true;
    if (eglGetCurrentContext() == _context && eglGetCurrentSurface(EGL_DRAW) == _draw &&
        eglGetCurrentSurface(EGL_READ) == _read)
        return true;
    return eglMakeCurrent(_display, _draw, _read, _context) == EGL_TRUE;
}

}  // namespace Lumek::Gl
