// The C API of include/lumek_avatar.h over ModuleHost.
#include "lumek_avatar.h"

#include <exception>
#include <memory>

#include "bridge/ModuleHost.h"
#include "engine/core/Log.h"

struct LumekPlayer {
    std::unique_ptr<LumekAvatar::ModuleHost> host;
};

extern "C" {

LumekPlayer* lumek_create(int screen_width, int screen_height) {
    try {
        LumekAvatar::ModuleHostOptions options;
        if (screen_width > 0 && screen_height > 0) {
            options.screenWidth = screen_width;
            options.screenHeight = screen_height;
        }
        return new LumekPlayer{std::make_unique<LumekAvatar::ModuleHost>(options)};
    } catch (const std::exception& failure) {
        Lumek::Log::Exception(failure);
        return nullptr;
    }
}

void lumek_set_callback(LumekPlayer* player, lumek_callback callback, void* user) {
    if (!player) return;
    if (!callback) {
        player->host->SetCallback(nullptr);
        return;
    }
    player->host->SetCallback([callback, user](const std::string& className, const std::string& method,
                                               const std::optional<std::string>& argument) {
        callback(user, className.c_str(), method.c_str(), argument ? argument->c_str() : nullptr);
    });
}

void lumek_send_command(LumekPlayer* player, const char* method, const char* argument) {
    if (!player || !method) return;
    player->host->Command(method, argument ? argument : "");
}

void lumek_frame(LumekPlayer* player, float delta_seconds) {
    if (!player) return;
    try {
        player->host->Frame(delta_seconds);
    } catch (const std::exception& failure) {
        Lumek::Log::Exception(failure);
    }
}

void lumek_set_application_paused(LumekPlayer* player, int paused) {
    if (player) player->host->SetApplicationPaused(paused != 0);
}

int lumek_unload_requested(const LumekPlayer* player) { return player && player->host->UnloadRequested() ? 1 : 0; }

void lumek_destroy(LumekPlayer* player) { delete player; }

int lumek_attach_window(LumekPlayer* player, void* native_window) {
    if (!player) return 0;
    try {
        player->host->AttachWindow(native_window);
        return 1;
    } catch (const std::exception& failure) {
        Lumek::Log::Exception(failure);
        return 0;
    }
}

void lumek_detach_window(LumekPlayer* player) {
    if (player) player->host->DetachWindow();
}

}  // extern "C"
