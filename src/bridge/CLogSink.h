#pragma once
#include <memory>

#include "engine/core/LogSink.h"
#include "lumek_avatar.h"

namespace LumekAvatar {

// Hands engine log lines to a C host's log callback (lumek_set_log_callback).
class CLogSink final : public Lumek::LogSink {
public:
    CLogSink(lumek_log_callback callback, void* user) : _callback(callback), _user(user) {}
    void Write(Lumek::LogType type, const std::string& message) override;

    // Makes `callback` the process's log sink in place of standard error;
    // NULL puts standard error back.
    static void Install(lumek_log_callback callback, void* user);

private:
    lumek_log_callback _callback;
    void* _user;
};

}  // namespace LumekAvatar
