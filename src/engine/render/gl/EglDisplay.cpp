/*
 * Opens EGL displays on several platforms and shares one of each kind across the process. The Open
 * helpers don't throw: they give EGL_NO_DISPLAY and a reason, which the Acquire functions put into
 * a GlNoDisplayError. Each Acquire function keeps a static weak_ptr under one common mutex, so
 * callers get the living display or open a new one. The constructor then reads the display's
 * extensions to learn what its contexts can do without.
 */
#include "engine/render/gl/EglDisplay.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "engine/render/gl/GlError.h"

namespace Lumek::Gl {

namespace {

// Extension strings are space-separated names; match whole names only.
bool HasExtension(const char* extensions, const char* name) {
    // eglQueryString gives null when it cannot answer, for example when EGL has no client
    // extensions; that counts as offering nothing.
    if (extensions == nullptr) return false;
    const std::size_t length = std::strlen(name);
    // A hit inside a longer name is passed over and the search resumes one character later.
    // Looking for "EGL_KHR_image" in "EGL_KHR_image_base EGL_KHR_image", the first hit is followed
    // by '_' and rejected, the second ends the string and matches. at[-1] is read only when the
    // hit is not at the very start.
    for (const char* at = std::strstr(extensions, name); at != nullptr; at = std::strstr(at + 1, name)) {
        const bool startsWord = at == extensions || at[-1] == ' ';
        const bool endsWord = at[length] == ' ' || at[length] == '\0';
        if (startsWord && endsWord) return true;
    }
    return false;
}

// Initialises `display`; on failure returns why, otherwise an empty text.
std::string Initialise(EGLDisplay display, const char* what) {
    if (display == EGL_NO_DISPLAY) return std::string(what) + ": no display";
    EGLint major = 0;
    EGLint minor = 0;
    // Initialising a display that is already initialised succeeds and changes nothing, so a
    // display that other code in the process has opened is fine here.
    if (eglInitialize(display, &major, &minor) != EGL_TRUE) {
        return std::string(what) + ": eglInitialize failed with " + EglErrorText(eglGetError());
    }
    return {};
}

// The headless Mesa platform: needs no window system and no device node.
EGLDisplay OpenSurfaceless(std::string& failure) {
    // Queried without a display, EGL lists its client extensions, the ones that tell which
    // platforms can be opened at all. One name brings the function used below, the other the
    // platform to pass to it.
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!HasExtension(client, "EGL_EXT_platform_base") || !HasExtension(client, "EGL_MESA_platform_surfaceless")) {
        failure = "surfaceless platform: not offered by this EGL";
        return EGL_NO_DISPLAY;
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        failure = "surfaceless platform: eglGetPlatformDisplayEXT is missing";
        return EGL_NO_DISPLAY;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    // The text doubles as the result: empty means initialised, which is why the caller's string is
    // overwritten even on success.
    failure = Initialise(display, "surfaceless platform");
    return failure.empty() ? display : EGL_NO_DISPLAY;
}

#if defined(__ANDROID__)
constexpr const char* WindowSystem = "Android";
#else
constexpr const char* WindowSystem = "X11";
#endif

// The window system's display. On X11, EGL opens its own connection to the
// server that $DISPLAY names; a window of any client of that server can then
// be presented into.
EGLDisplay OpenWindowSystem(std::string& failure) {
#if defined(__ANDROID__)
    EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    failure = Initialise(display, "Android default display");
#else
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    // Either name will do, since the KHR and EXT extensions give the X11 platform the same enum
    // value.
    if (!HasExtension(client, "EGL_KHR_platform_x11") && !HasExtension(client, "EGL_EXT_platform_x11")) {
        failure = "X11 platform: not offered by this EGL";
        return EGL_NO_DISPLAY;
    }
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_X11_KHR, EGL_DEFAULT_DISPLAY, nullptr);
    failure = Initialise(display, "X11 platform");
    if (!failure.empty()) failure += " (is DISPLAY set to a running X server?)";
#endif
    return failure.empty() ? display : EGL_NO_DISPLAY;
}

// Takes the first device EGL lists, which needs one extension to enumerate devices and another to
// open a display on one.
EGLDisplay OpenDevice(std::string& failure) {
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!HasExtension(client, "EGL_EXT_platform_device") || !HasExtension(client, "EGL_EXT_device_enumeration")) {
        failure = "device platform: not offered by this EGL";
        return EGL_NO_DISPLAY;
    }
    auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDeviceEXT device = nullptr;
    EGLint count = 0;
    // The order matters: both function pointers are tested before queryDevices is called through
    // one of them. The call asks for at most one device and can succeed with a count of 0, so the
    // count is tested too.
    if (queryDevices == nullptr || getPlatformDisplay == nullptr || queryDevices(1, &device, &count) != EGL_TRUE ||
        count < 1) {
        failure = "device platform: no device";
        return EGL_NO_DISPLAY;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, device, nullptr);
    failure = Initialise(display, "device platform");
    return failure.empty() ? display : EGL_NO_DISPLAY;
}

// Leaves the choice of platform to EGL, so no extension has to be checked first.
EGLDisplay OpenDefault(std::string& failure) {
    EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    failure = Initialise(display, "default display");
    return failure.empty() ? display : EGL_NO_DISPLAY;
}

}  // namespace

std::string EglErrorText(int code) {
    // Stays for codes not listed below, where the number still tells them apart: 0x300E gives "an
    // EGL error (0x300E)".
    const char* name = "an EGL error";
    switch (code) {
    case EGL_NOT_INITIALIZED: name = "EGL_NOT_INITIALIZED"; break;
    case EGL_BAD_ACCESS: name = "EGL_BAD_ACCESS"; break;
    case EGL_BAD_ALLOC: name = "EGL_BAD_ALLOC"; break;
    case EGL_BAD_ATTRIBUTE: name = "EGL_BAD_ATTRIBUTE"; break;
    case EGL_BAD_CONFIG: name = "EGL_BAD_CONFIG"; break;
    case EGL_BAD_CONTEXT: name = "EGL_BAD_CONTEXT"; break;
    case EGL_BAD_DISPLAY: name = "EGL_BAD_DISPLAY"; break;
    case EGL_BAD_MATCH: name = "EGL_BAD_MATCH"; break;
    case EGL_BAD_PARAMETER: name = "EGL_BAD_PARAMETER"; break;
    case EGL_BAD_SURFACE: name = "EGL_BAD_SURFACE"; break;
    default: break;
    }
    // The longest name has 19 characters; with the brackets and at most 8 hex digits the text
    // stays at 32, well within the buffer.
    char text[64];
    std::snprintf(text, sizeof text, "%s (0x%04X)", name, static_cast<unsigned>(code));
    return text;
}

namespace {
// Held while a display is looked up and opened, so two threads cannot both find the weak_ptr empty
// and open the same kind twice.
std::mutex acquireMutex;
}  // namespace

std::shared_ptr<EglDisplay> EglDisplay::Acquire() {
    // Weak, so that this cache does not keep the display alive; once the last holder lets go, lock
    // gives null and the next call opens it anew.
    static std::weak_ptr<EglDisplay> shared;
    std::lock_guard lock(acquireMutex);
    if (auto existing = shared.lock()) return existing;

    std::string surfacelessFailure;
    std::string defaultFailure;
    std::shared_ptr<EglDisplay> display;
    if (EGLDisplay handle = OpenSurfaceless(surfacelessFailure); handle != EGL_NO_DISPLAY) {
        // The constructor is private, so make_shared could not call it.
        display.reset(new EglDisplay(handle, "surfaceless", false));
    } else if (EGLDisplay fallback = OpenDefault(defaultFailure); fallback != EGL_NO_DISPLAY) {
        display.reset(new EglDisplay(fallback, "default", false));
    } else {
        // Reached only after both attempts, so both reasons are filled in. shared is not yet
        // assigned, and a later call tries again from the start.
        throw GlNoDisplayError("No EGL display for GL ES 3 rendering (" + surfacelessFailure + "; " +
                               defaultFailure + ")");
    }
    shared = display;
    return display;
}

// The caller owns shared, one static for each kind of display, so displays of different kinds
// never stand in for each other.
std::shared_ptr<EglDisplay> EglDisplay::AcquireOne(std::weak_ptr<EglDisplay>& shared, OpenOne open,
                                                   const std::string& what, const char* platform, bool canPresent) {
    std::lock_guard lock(acquireMutex);
    if (auto existing = shared.lock()) return existing;

    std::string failure;
    EGLDisplay handle = open(failure);
    if (handle == EGL_NO_DISPLAY) throw GlNoDisplayError("No EGL " + what + " (" + failure + ")");
    std::shared_ptr<EglDisplay> display(new EglDisplay(handle, platform, canPresent));
    shared = display;
    return display;
}

std::shared_ptr<EglDisplay> EglDisplay::AcquireWindowSystem() {
    static std::weak_ptr<EglDisplay> shared;
    return AcquireOne(shared, OpenWindowSystem, "display for windows", WindowSystem, true);
}

std::shared_ptr<EglDisplay> EglDisplay::AcquireDevice() {
    static std::weak_ptr<EglDisplay> shared;
    return AcquireOne(shared, OpenDevice, "device display", "device", false);
}

EglDisplay::EglDisplay(void* handle, std::string platform, bool canPresent)
    : _handle(handle), _platform(std::move(platform)), _canPresent(canPresent) {
    // Needs an initialised display, which the Open helpers have made sure of; otherwise the query
    // gives null and the flag below ends up false.
    const char* extensions = eglQueryString(_handle, EGL_EXTENSIONS);
    // Either extension for contexts without a config is enough, but the surfaceless one is
    // required as well. With only one half, GlContext falls back to a config and a pbuffer.
    _configlessAndSurfaceless =
        (HasExtension(extensions, "EGL_KHR_no_config_context") ||
         HasExtension(extensions, "EGL_MESA_configless_context")) &&
        HasExtension(extensions, "EGL_KHR_surfaceless_context");
}

EglDisplay::~EglDisplay() {
#ifndef LUMEK_SANITIZED
    // Runs after the contexts on this display are gone, because every GlContext holds a shared_ptr
    // to it.
    eglTerminate(_handle);
#endif
}

}  // namespace Lumek::Gl
