#pragma once
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Format.h"
#include "engine/core/LogSink.h"
#include "engine/core/LogType.h"

namespace Lumek {

// The engine log. Lines pass the filter (see PassesFilter) and go to every
// sink; registered secrets are cut out of every line before any sink sees it,
// so a key can never reach a log whatever a caller writes.
class Log {
public:
    static void Info(std::string_view message) { Write(LogType::Log, message); }
    static void Warning(std::string_view message) { Write(LogType::Warning, message); }
    static void Error(std::string_view message) { Write(LogType::Error, message); }
    static void Assertion(std::string_view message) { Write(LogType::Assert, message); }
    // An exception report: the failure's type and message.
    static void Exception(const std::exception& failure);
    static void Exception(const std::exception_ptr& failure);

    template <class... Args>
    static void InfoFormat(std::string_view pattern, const Args&... args) {
        if (WouldEmit(LogType::Log)) Info(Format(pattern, args...));
    }
    template <class... Args>
    static void ErrorFormat(std::string_view pattern, const Args&... args) {
        if (WouldEmit(LogType::Error)) Error(Format(pattern, args...));
    }

    static void Write(LogType type, std::string_view message);
    static bool WouldEmit(LogType type);

    static void SetFilter(LogType filter);
    static LogType Filter();
    static void SetEnabled(bool enabled);

    // Sinks; stderr is installed until the first call to SetSinks/AddSink.
    static void AddSink(std::shared_ptr<LogSink> sink);
    static void RemoveSink(const std::shared_ptr<LogSink>& sink);
    static void ClearSinks();

    // Text that must never appear in the log (decryption keys).
    static void AddSecret(const std::string& secret);
    static std::string Redact(std::string text);
};

}  // namespace Lumek
