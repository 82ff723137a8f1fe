#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Player.h"

namespace LumekAvatar {

struct ModuleHostOptions {
    int screenWidth = 720;
    int screenHeight = 1280;
};

// A player running the module's scene, as a host application embeds it:
// deliver host commands to the bridge, step frames, hear the host callbacks.
// One per process at a time (host calls and resource settings are
// process-wide, as on a device).
class ModuleHost {
public:
    using Callback = std::function<void(const std::string& className, const std::string& method,
                                        const std::optional<std::string>& argument)>;

    explicit ModuleHost(ModuleHostOptions options = {});
    ~ModuleHost();
    ModuleHost(const ModuleHost&) = delete;
    ModuleHost& operator=(const ModuleHost&) = delete;

    // Receives every host call the module makes (the bound class's statics).
    void SetCallback(Callback callback);
    // Delivers a host command to the bridge; a failure is reported in the log.
    void Command(const std::string& method, const std::string& argument = "");
    void Frame(float deltaSeconds = 1.0f / 60.0f);
    void SetApplicationPaused(bool paused);
    bool UnloadRequested() const;
    // Shows the screen in a native window (an X11 Window id, an
    // ANativeWindow*) from the next frame on; throws Lumek::Gl::GlError when
    // it cannot. While a window is attached the screen takes the window's
    // size before each frame, and the preview is fitted to that size anew
    // whenever it changes: the window is the host's view.
    void AttachWindow(void* nativeWindow);
    // Back to off-screen drawing; the window is left to the host.
    void DetachWindow();
    Lumek::Player& GetPlayer() { return *_player; }

    // The name of the scene object that receives host commands.
    static constexpr const char* BridgeObjectName = "AppLinks";

private:
    void FitPreviewToScreen();

    std::unique_ptr<Lumek::Player> _player;
    Callback _callback;
};

}  // namespace LumekAvatar
