#pragma once
#include <memory>
#include <string>

namespace Lumek::Gl {

// The process's EGL display, opened on first use and shared by every context:
// EGL hands out one display per platform, and terminating it would destroy
// the contexts of every other player in the process. It is terminated when
// the last holder lets go, except in sanitizer builds, where terminating
// unloads Mesa's driver and leaves an allocation of it reported as a leak.
class EglDisplay {
public:
    // Throws GlNoDisplayError when neither the surfaceless platform nor the
    // default display can be initialised.
    static std::shared_ptr<EglDisplay> Acquire();
    // The display of the window system that native windows belong to, the
    // one a context must be made on to present into a window: X11's on Linux
    // (EGL connects to the server that $DISPLAY names itself), the default
    // display on Android. Shared like the headless one. Throws
    // GlNoDisplayError when it cannot be initialised.
    static std::shared_ptr<EglDisplay> AcquireWindowSystem();
    // The display of EGL's first device (EGL_EXT_platform_device), apart from
    // the other two: Mesa gives each display a rasterizer of its own. Shared
    // like the others. Throws GlNoDisplayError when EGL offers no device.
    static std::shared_ptr<EglDisplay> AcquireDevice();

    ~EglDisplay();
    EglDisplay(const EglDisplay&) = delete;
    EglDisplay& operator=(const EglDisplay&) = delete;

    // The EGLDisplay (EGL defines it as a pointer).
    void* Handle() const { return _handle; }
    // Contexts can be made without a config and current without a surface;
    // otherwise a context needs a config and a small pbuffer to be current.
    bool ConfiglessAndSurfaceless() const { return _configlessAndSurfaceless; }
    // Window surfaces can be made on it (AcquireWindowSystem's display).
    bool CanPresent() const { return _canPresent; }
    // "surfaceless", "default", "device" or "X11", for messages.
    const std::string& Platform() const { return _platform; }

private:
    // Opens and initialises a display; on failure gives EGL_NO_DISPLAY and why.
    using OpenOne = void* (*)(std::string& failure);
    // The display in `shared`, else one `open` gives, kept there.
    static std::shared_ptr<EglDisplay> AcquireOne(std::weak_ptr<EglDisplay>& shared, OpenOne open,
                                                  const std::string& what, const char* platform, bool canPresent);
    EglDisplay(void* handle, std::string platform, bool canPresent);

    void* _handle;
    std::string _platform;
    bool _configlessAndSurfaceless;
    bool _canPresent;
};

// The text of an EGL error code, for messages ("EGL_BAD_MATCH (0x3009)").
std::string EglErrorText(int code);

}  // namespace Lumek::Gl
