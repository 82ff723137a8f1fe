#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Player.h"
#include "engine/image/Image.h"

namespace LumekAvatar {

class AvatarExport;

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

    // Makes the player's GL context at once, so that a machine without GL
    // fails here (Gl::GlError) rather than at every frame.
    explicit ModuleHost(ModuleHostOptions options = {});
    ~ModuleHost();
    ModuleHost(const ModuleHost&) = delete;
    ModuleHost& operator=(const ModuleHost&) = delete;

    // Receives every host call the module makes (the bound class's statics).
    // Calls made before the first frame while no callback was set (the
    // start-up announcement of a bridge made after a class was bound) wait
    // for a callback set before that frame, and are dropped by it otherwise.
    void SetCallback(Callback callback);
    // Delivers a host command to the bridge; a failure is reported in the log.
    void Command(const std::string& method, const std::string& argument = "");
    void Frame(float deltaSeconds = 1.0f / 60.0f);
    void SetApplicationPaused(bool paused);
    bool UnloadRequested() const;
    Lumek::Player& GetPlayer() { return *_player; }
    // The scene's exporter (its progress callback is the host's to set).
    AvatarExport& Exporter();
    // What the screen showed at the last frame: top row first, straight alpha.
    Lumek::Image ReadScreen();

    // The name of the scene object that receives host commands.
    static constexpr const char* BridgeObjectName = "AppLinks";

private:
    struct HostCall {
        std::string className, method;
        std::optional<std::string> argument;
    };
    void Deliver(HostCall call);

    std::unique_ptr<Lumek::Player> _player;
    Callback _callback;
    bool _framed = false;
    std::vector<HostCall> _early;
};

}  // namespace LumekAvatar
