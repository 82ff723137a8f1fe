// The C API of include/lumek_avatar.h over ModuleHost.
#include "lumek_avatar.h"

#include <cstring>
#include <exception>
#include <memory>
#include <vector>

#include "bridge/CLogSink.h"
#include "bridge/ModuleHost.h"
#include "engine/core/Log.h"
#include "engine/render/HostContextScope.h"
#include "export/AvatarExport.h"

struct LumekPlayer {
    std::unique_ptr<LumekAvatar::ModuleHost> host;
    // Calls of this player under way on the stack; a callback runs at depth > 0.
    int depth = 0;
};

namespace {

// The module's state is per process, so one player lives at a time.
LumekPlayer* living = nullptr;

// Marks a call into the player for its duration and keeps the host's GL
// context current across it.
class Call {
public:
    explicit Call(LumekPlayer& player) : _player(player) { ++_player.depth; }
    ~Call() { --_player.depth; }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

private:
    LumekPlayer& _player;
    Lumek::HostContextScope _hostContext;
};

// A failure of a C API call itself, written as an exception report, which
// passes the log filter whatever the bridge set it to.
void Report(const std::string& text) { Lumek::Log::Write(Lumek::LogType::Exception, text); }

// Frames, destruction, replacing a callback and moving to or from a window
// cannot happen inside one of the player's own callbacks: each would end or
// replace what is running.
bool RefusedInsideCallback(const LumekPlayer& player, const char* function) {
    if (player.depth == 0) return false;
    Report(std::string(function) + ": called inside a callback of the same player; ignored");
    return true;
}

}  // namespace

extern "C" {

const char* lumek_version(void) { return LUMEK_AVATAR_VERSION; }

void lumek_set_log_callback(lumek_log_callback callback, void* user) {
    LumekAvatar::CLogSink::Install(callback, user);
}

LumekPlayer* lumek_create(int screen_width, int screen_height) {
    if (living) {
        Report("lumek_create: a player already lives in this process; destroy it before making another");
        return nullptr;
    }
    Lumek::HostContextScope hostContext;
    try {
        LumekAvatar::ModuleHostOptions options;
        if (screen_width > 0 && screen_height > 0) {
            options.screenWidth = screen_width;
            options.screenHeight = screen_height;
        }
        living = new LumekPlayer{std::make_unique<LumekAvatar::ModuleHost>(options)};
        return living;
    } catch (const std::exception& failure) {
        Report(std::string("lumek_create: no player can be made: ") + failure.what());
        return nullptr;
    }
}

void lumek_set_callback(LumekPlayer* player, lumek_callback callback, void* user) {
    if (!player || RefusedInsideCallback(*player, "lumek_set_callback")) return;
    if (!callback) {
        player->host->SetCallback(nullptr);
        return;
    }
    Call call(*player);
    player->host->SetCallback([callback, user](const std::string& className, const std::string& method,
                                               const std::optional<std::string>& argument) {
        callback(user, className.c_str(), method.c_str(), argument ? argument->c_str() : nullptr);
    });
}

void lumek_set_progress_callback(LumekPlayer* player, lumek_progress_callback callback, void* user) {
    if (!player || RefusedInsideCallback(*player, "lumek_set_progress_callback")) return;
    LumekAvatar::AvatarExport* found = nullptr;
    try {
        found = &player->host->Exporter();
    } catch (const std::exception& failure) {
        // No failure crosses into the host's C code.
        Report(std::string("lumek_set_progress_callback: ") + failure.what());
        return;
    }
    auto& exporter = *found;
    if (!callback) {
        exporter.onProgress = nullptr;
        return;
    }
    // Only the entries whose count moved since the last report are told.
    exporter.onProgress = [callback, user, told = std::vector<int>()](const LumekAvatar::ExportProgress& progress) mutable {
        if (told.size() != progress.entries.size() || progress.processedFrames == 1)
            told.assign(progress.entries.size(), 0);
        for (std::size_t i = 0; i < progress.entries.size(); ++i) {
            const auto& entry = progress.entries[i];
            if (entry.rendered == told[i]) continue;
            told[i] = entry.rendered;
            callback(user, static_cast<int>(i), entry.rendered, entry.frames);
        }
    };
}

void lumek_send_command(LumekPlayer* player, const char* method, const char* argument) {
    if (!player || !method) return;
    Call call(*player);
    player->host->Command(method, argument ? argument : "");
}

void lumek_frame(LumekPlayer* player, float delta_seconds) {
    if (!player || RefusedInsideCallback(*player, "lumek_frame")) return;
    Call call(*player);
    try {
        player->host->Frame(delta_seconds);
    } catch (const std::exception& failure) {
        Lumek::Log::Exception(failure);
    }
}

int lumek_read_screen(LumekPlayer* player, unsigned char* rgba, int width, int height) {
    if (!player || !rgba) return 1;
    Call call(*player);
    try {
        const Lumek::Image screen = player->host->ReadScreen();
        if (screen.width != width || screen.height != height) {
            Report("lumek_read_screen: the screen is " + std::to_string(screen.width) + "x" +
                   std::to_string(screen.height) + ", not " + std::to_string(width) + "x" + std::to_string(height));
            return 1;
        }
        std::memcpy(rgba, screen.rgba.data(), screen.rgba.size());
        return 0;
    } catch (const std::exception& failure) {
        Lumek::Log::Exception(failure);
        return 1;
    }
}

void lumek_set_application_paused(LumekPlayer* player, int paused) {
    if (!player) return;
    Call call(*player);
    player->host->SetApplicationPaused(paused != 0);
}

int lumek_unload_requested(const LumekPlayer* player) { return player && player->host->UnloadRequested() ? 1 : 0; }

void lumek_destroy(LumekPlayer* player) {
    if (!player || RefusedInsideCallback(*player, "lumek_destroy")) return;
    if (player == living) living = nullptr;
    Lumek::HostContextScope hostContext;
    delete player;
}

int lumek_attach_window(LumekPlayer* player, void* native_window) {
    if (!player || RefusedInsideCallback(*player, "lumek_attach_window")) return 0;
    Call call(*player);
    try {
        player->host->AttachWindow(native_window);
        return 1;
    } catch (const std::exception& failure) {
        Lumek::Log::Exception(failure);
        return 0;
    }
}

void lumek_detach_window(LumekPlayer* player) {
    if (!player || RefusedInsideCallback(*player, "lumek_detach_window")) return;
    Call call(*player);
    player->host->DetachWindow();
}

}  // extern "C"
