/*
 * Connects the engine's log to a C callback and keeps track of the one sink it has put in place,
 * so that a later install can swap it.
 */
#include "bridge/CLogSink.h"

#include "engine/core/Log.h"

namespace LumekAvatar {

// Write passes the engine's value on as a plain int, so a renumbered enum on either side must stop
// the build here.
static_assert(static_cast<int>(Lumek::LogType::Error) == LUMEK_LOG_ERROR);
static_assert(static_cast<int>(Lumek::LogType::Assert) == LUMEK_LOG_ASSERT);
static_assert(static_cast<int>(Lumek::LogType::Warning) == LUMEK_LOG_WARNING);
static_assert(static_cast<int>(Lumek::LogType::Log) == LUMEK_LOG_INFO);
static_assert(static_cast<int>(Lumek::LogType::Exception) == LUMEK_LOG_EXCEPTION);

void CLogSink::Write(Lumek::LogType type, const std::string& message) {
    _callback(_user, static_cast<int>(type), message.c_str());
}

void CLogSink::Install(lumek_log_callback callback, void* user) {
    // The sink in place now: the host's, or standard error once a host's was taken away.
    static std::shared_ptr<Lumek::LogSink> installed;
    // The old sink goes first, otherwise each line would reach both the old and the new one.
    if (installed) Lumek::Log::RemoveSink(installed);
    if (callback) {
        installed = std::make_shared<CLogSink>(callback, user);
    } else {
        installed = std::make_shared<Lumek::StderrLogSink>();
    }
    Lumek::Log::AddSink(installed);
}

}  // namespace LumekAvatar
