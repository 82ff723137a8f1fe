/*
 * Runs a player with the module's scene and carries commands in and host calls out. Construction
 * makes the graphics device, hooks the process-wide host call handler and then builds the scene.
 * Calls from the module go through Deliver to the callback, or wait in a queue until the first
 * frame if none is set.
 */
#include "bridge/ModuleHost.h"

#include "bridge/ModuleScene.h"
#include "engine/core/Exceptions.h"
#include "engine/host/HostClass.h"
#include "engine/image/Unpremultiply.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/scene/SceneObject.h"
#include "export/AvatarExport.h"

namespace LumekAvatar {

ModuleHost::ModuleHost(ModuleHostOptions options) : _player(std::make_unique<Lumek::Player>()) {
    Lumek::RenderSystem::Of(*_player).Device();
    Lumek::Screen::SetResolution(options.screenWidth, options.screenHeight);
    // Set before the scene is built, because a bridge announces itself in Awake and a class bound
    // earlier in the process would already be called then.
    Lumek::HostClass::SetCallHandler([this](const std::string& className, const std::string& method,
                                            const std::optional<std::string>& argument) {
        Deliver({className, method, argument});
    });
    try {
        ModuleScene::Build();
    } catch (...) {
        // The destructor does not run when a constructor throws, so the handler holding `this` has
        // to be removed here.
        Lumek::HostClass::SetCallHandler(nullptr);
        throw;
    }
}

ModuleHost::~ModuleHost() {
    // The player goes first, while the handler and the members it uses still exist for calls made
    // during teardown.
    _player.reset();
    Lumek::HostClass::SetCallHandler(nullptr);
}

void ModuleHost::Deliver(HostCall call) {
    if (_callback) {
        _callback(call.className, call.method, call.argument);
    } else if (!_framed) {
        _early.push_back(std::move(call));
    }
}

void ModuleHost::SetCallback(Callback callback) {
    _callback = std::move(callback);
    // Clearing the callback leaves queued calls waiting for a later one.
    if (!_callback) return;
    // Moved to a local, so a callback that sets another callback cannot change the list being
    // replayed. Calls are replayed in the order they were made.
    auto early = std::move(_early);
    _early.clear();
    for (const auto& call : early) _callback(call.className, call.method, call.argument);
}

void ModuleHost::Command(const std::string& method, const std::string& argument) {
    _player->DeliverHostCommand(BridgeObjectName, method, argument);
}

void ModuleHost::Frame(float deltaSeconds) {
    if (!_framed) {
        // Set before the player steps, so calls made during the first frame without a callback are
        // dropped and not queued.
        _framed = true;
        _early.clear();
    }
    _player->Frame(deltaSeconds);
}

void ModuleHost::SetApplicationPaused(bool paused) { _player->SetApplicationPaused(paused); }

bool ModuleHost::UnloadRequested() const { return _player->UnloadRequested(); }

AvatarExport& ModuleHost::Exporter() {
    // Looks only at root objects and returns the first match, so an exporter placed on a child
    // would not be found.
    for (const auto& root : _player->GetScene().Roots())
        if (auto* exporter = root->GetComponent<AvatarExport>()) return *exporter;
    throw Lumek::InvalidOperationException("The module's scene has no exporter");
}

Lumek::Image ModuleHost::ReadScreen() {
    Lumek::Image screen = Lumek::Screen::CaptureScreen();
    // The capture has its colours multiplied by alpha; callers are promised straight alpha.
    Lumek::Unpremultiply(screen);
    return screen;
}

}  // namespace LumekAvatar
