#include "bridge/ModuleHost.h"

#include "bridge/ModuleScene.h"
#include "engine/host/HostClass.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/scene/SceneObject.h"
#include "preview/AvatarPreview.h"

namespace LumekAvatar {

ModuleHost::ModuleHost(ModuleHostOptions options) : _player(std::make_unique<Lumek::Player>()) {
    Lumek::HostClass::SetCallHandler([this](const std::string& className, const std::string& method,
                                            const std::optional<std::string>& argument) {
        if (_callback) _callback(className, method, argument);
    });
    Lumek::Screen::SetResolution(options.screenWidth, options.screenHeight);
    ModuleScene::Build();
}

ModuleHost::~ModuleHost() {
    _player.reset();
    Lumek::HostClass::SetCallHandler(nullptr);
}

void ModuleHost::SetCallback(Callback callback) { _callback = std::move(callback); }

void ModuleHost::Command(const std::string& method, const std::string& argument) {
    _player->DeliverHostCommand(BridgeObjectName, method, argument);
}

void ModuleHost::Frame(float deltaSeconds) {
    if (Lumek::RenderSystem::Of(*_player).FollowWindow()) FitPreviewToScreen();
    _player->Frame(deltaSeconds);
}

void ModuleHost::AttachWindow(void* nativeWindow) { Lumek::RenderSystem::Of(*_player).AttachWindow(nativeWindow); }

void ModuleHost::DetachWindow() { Lumek::RenderSystem::Of(*_player).DetachWindow(); }

void ModuleHost::FitPreviewToScreen() {
    // As the end of an initiation fits them, for a view of the screen's size.
    for (const auto& root : _player->GetScene().Roots()) {
        if (auto* stage = root->GetComponent<AvatarPreview>()) {
            stage->FitScreen(0, 0);
            stage->screenCamera->GetSceneObject().SendMessage("FitScreen");
        }
    }
}

void ModuleHost::SetApplicationPaused(bool paused) { _player->SetApplicationPaused(paused); }

bool ModuleHost::UnloadRequested() const { return _player->UnloadRequested(); }

}  // namespace LumekAvatar
