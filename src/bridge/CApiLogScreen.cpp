// The log callback and screen read-back of the C API (stand-in until the
// shared library's own versions land).
#include <cstring>
#include <memory>

#include "engine/core/Log.h"
#include "engine/render/Screen.h"
#include "lumek_avatar.h"

extern "C" {
typedef void (*lumek_log_callback)(void* user, int level, const char* message);
void lumek_set_log_callback(lumek_log_callback callback, void* user);
const char* lumek_version(void);
int lumek_read_screen(LumekPlayer* player, unsigned char* rgba, int width, int height);
}

namespace {

// Forwards to the callback without a null check, so it must be built only with a callback that is
// set, as lumek_set_log_callback does.
class CallbackLogSink final : public Lumek::LogSink {
public:
    CallbackLogSink(lumek_log_callback callback, void* user) : _callback(callback), _user(user) {}
    void Write(Lumek::LogType type, const std::string& message) override {
        // The text pointer belongs to `message`; a host that keeps the line must copy it during
        // the call.
        _callback(_user, static_cast<int>(type), message.c_str());
    }

private:
    lumek_log_callback _callback;
    void* _user;
};

}  // namespace

extern "C" {

void lumek_set_log_callback(lumek_log_callback callback, void* user) {
    // Removes every sink, including ones added elsewhere, so that exactly one is left after this
    // call.
    Lumek::Log::ClearSinks();
    if (callback)
        Lumek::Log::AddSink(std::make_shared<CallbackLogSink>(callback, user));
    else
        Lumek::Log::AddSink(std::make_shared<Lumek::StderrLogSink>());
}

const char* lumek_version(void) { return "0.1.0"; }

int lumek_read_screen(LumekPlayer* player, unsigned char* rgba, int width, int height) {
    if (!player || !rgba) return 0;
    try {
        const Lumek::Image screen = Lumek::Screen::CaptureScreen();
        // The size must match exactly, because the copy below takes its length from the capture
        // and not from the caller's buffer. A 720x1280 screen asked for as 1280x720 is refused
        // although the pixel counts agree.
        if (screen.width != width || screen.height != height) return 0;
        std::memcpy(rgba, screen.rgba.data(), screen.rgba.size());
        return 1;
    } catch (const std::exception& failure) {
        Lumek::Log::Exception(failure);
        return 0;
    }
}

}  // extern "C"
