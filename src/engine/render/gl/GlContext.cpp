/*
 * Makes GL ES 3 contexts on a chosen EGL display and binds them to or releases them from the
 * calling thread. The three public Create functions pick the display and whether to share objects;
 * CreateOn does the rest and makes the new context current to read its version and limits. Each
 * context holds its display through a shared_ptr, so the display outlasts the EGL handles that the
 * destructor frees.
 */
#include "engine/render/gl/GlContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <cstdio>

#include "engine/render/gl/EglDisplay.h"
#include "engine/render/gl/GlError.h"

namespace Lumek::Gl {

namespace {

// glGetString gives null on an error or without a current context. The empty text that results
// fails the version test in CreateOn, so it ends in a GlError there.
std::string GlString(GLenum name) {
    const GLubyte* text = glGetString(name);
    return text != nullptr ? reinterpret_cast<const char*>(text) : std::string();
}

// A config that can render GL ES 3 into a pbuffer, for displays that cannot
// make a context current without a surface.
EGLConfig ChoosePbufferConfig(EGLDisplay display) {
    // The colour sizes are minimums, not exact values, and EGL_NONE ends the list.
    const EGLint attributes[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
        EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
        EGL_NONE,
    };
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig also succeeds when nothing matches and then reports a count of 0, so both
    // have to be tested.
    if (eglChooseConfig(display, attributes, &config, 1, &count) != EGL_TRUE || count < 1) {
        throw GlError("No GL ES 3 context: the default EGL display has no RGBA8 pbuffer config for GL ES 3");
    }
    return config;
}

}  // namespace

std::shared_ptr<GlContext> GlContext::Create(const GlContext* shareWith) {
    // A context sharing objects must live on the display of the one it shares with.
    return CreateOn(shareWith != nullptr ? shareWith->_display : EglDisplay::Acquire(), shareWith);
}

std::shared_ptr<GlContext> GlContext::CreatePresenting() {
    std::shared_ptr<EglDisplay> display = EglDisplay::AcquireWindowSystem();
    // Configless, so that one context can be current with any window's surface.
    if (!display->ConfiglessAndSurfaceless()) {
        throw GlError("No GL ES 3 context for windows: the " + display->Platform() +
                      " EGL display cannot make a context without a config current without a surface");
    }
    return CreateOn(std::move(display), nullptr);
}

std::shared_ptr<GlContext> GlContext::CreateOnDevice() { return CreateOn(EglDisplay::AcquireDevice(), nullptr); }

std::shared_ptr<GlContext> GlContext::CreateOn(std::shared_ptr<EglDisplay> display, const GlContext* shareWith) {
    EGLDisplay handle = display->Handle();
    // The bound API is state of the calling thread, and eglCreateContext makes a context for
    // whichever API is bound, so this has to come first.
    if (eglBindAPI(EGL_OPENGL_ES_API) != EGL_TRUE) {
        throw GlError("No GL ES 3 context: the " + display->Platform() + " EGL display does not offer GL ES");
    }

    const bool surfaceless = display->ConfiglessAndSurfaceless();
    EGLConfig config = surfaceless ? EGL_NO_CONFIG_KHR : ChoosePbufferConfig(handle);
    // Version 3.0 asks for the highest version compatible with it (3.2 on llvmpipe).
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 3, EGL_NONE};
    EGLContext context = eglCreateContext(handle, config, shareWith != nullptr ? shareWith->_context : EGL_NO_CONTEXT,
                                             contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        throw GlError("No GL ES 3 context: eglCreateContext on the " + display->Platform() +
                      " EGL display failed with " + EglErrorText(eglGetError()));
    }

    EGLSurface surface = EGL_NO_SURFACE;
    if (!surfaceless) {
        const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        surface = eglCreatePbufferSurface(handle, config, pbufferAttributes);
        if (surface == EGL_NO_SURFACE) {
            // Read before eglDestroyContext, which would replace the error code. No GlContext owns
            // the handle yet, so it is destroyed by hand.
            const EGLint error = eglGetError();
            eglDestroyContext(handle, context);
            throw GlError("No GL ES 3 context: eglCreatePbufferSurface failed with " + EglErrorText(error));
        }
    }

    // From here the context owns the handles and releases them if anything below throws.
    std::shared_ptr<GlContext> created(new GlContext(std::move(display), context, surface));
    // The GL queries below need a current context. It replaces whatever was current on this
    // thread, and stays current on return.
    created->MakeCurrent();
    created->_version = GlString(GL_VERSION);
    int major = 0;
    // From "OpenGL ES 3.2 Mesa 22.3.6" this reads 3 and stops at the dot. "OpenGL ES-CM 1.1" has
    // no number at that place, so sscanf gives 0 and the context is refused.
    if (std::sscanf(created->_version.c_str(), "OpenGL ES %d", &major) != 1 || major < 3) {
        throw GlError("No GL ES 3 context: the driver gave \"" + created->_version + "\"");
    }
    created->_renderer = GlString(GL_RENDERER);
    GLint maxSamples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Never below 1, which stands for no multisampling.
    created->_maxSamples = maxSamples > 1 ? maxSamples : 1;
    return created;
}

GlContext::GlContext(std::shared_ptr<EglDisplay> display, void* context, void* surface)
    : _display(std::move(display)), _context(context), _surface(surface) {}

GlContext::~GlContext() {
    EGLDisplay handle = _display->Handle();
    // Release only our own context: another player's may be current on this thread.
    if (IsCurrent()) {
        // EGL puts off destroying a context that is current, so it is released first and the calls
        // below can take effect at once.
        eglMakeCurrent(handle, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    if (_surface != EGL_NO_SURFACE) eglDestroySurface(handle, _surface);
    eglDestroyContext(handle, _context);
}

bool GlContext::CanPresent() const { return _display->CanPresent(); }

void GlContext::MakeCurrent() {
    // Binds the context's own surface for drawing and reading: the pbuffer, or none on a
    // surfaceless display. A window surface that was current with it is no longer bound
    // afterwards.
    if (eglMakeCurrent(_display->Handle(), _surface, _surface, _context) != EGL_TRUE) {
        throw GlError("Cannot make the GL ES context current: eglMakeCurrent failed with " +
                      EglErrorText(eglGetError()));
    }
}

void GlContext::MakeNoneCurrent() {
    // Asks EGL for the display because the current context may belong to any display, even one
    // made outside this class. With no context current there is nothing to do.
    const EGLDisplay current = eglGetCurrentDisplay();
    if (current != EGL_NO_DISPLAY) eglMakeCurrent(current, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

// False when nothing is current, since CreateOn never lets EGL_NO_CONTEXT into _context.
bool GlContext::IsCurrent() const { return eglGetCurrentContext() == _context; }

void GlContext::Finish() { glFinish(); }

void GlContext::Release() {
    // Another context that is current on this thread is left alone. Letting go also flushes the
    // commands given so far, but does not wait for them as Finish does.
    if (eglGetCurrentContext() == _context)
        eglMakeCurrent(_display->Handle(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

}  // namespace Lumek::Gl
