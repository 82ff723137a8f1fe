/*
 * Filters log lines, redacts registered secrets and hands the result to the sinks. The state is
 * one process-wide LogState, used under its mutex. Both Exception overloads reduce a failure to
 * one line and end in Write. A secret must be added before the lines that contain it, since
 * redaction happens as a line is written.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <mutex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Exceptions.h"
#include "engine/core/SecretRedaction.h"

namespace Lumek {
namespace {

// Worker threads may log too (file writing), so the state is guarded.
struct LogState {
    // Not recursive and held while sinks run, so a sink's Write must not call back into Log.
    std::mutex mutex;
    LogType filter = LogType::Log;
    bool enabled = true;
    bool defaultSink = true;
    std::vector<std::shared_ptr<LogSink>> sinks{std::make_shared<StderrLogSink>()};
    SecretRedaction secrets;
};

// Built on first use, so logging also works while other files' statics are being initialized.
LogState& State() {
    static LogState state;
    return state;
}

// Acts once: a second AddSink finds defaultSink false and keeps the sink added before it. The
// caller holds the mutex.
void DropDefaultSink(LogState& state) {
    if (!state.defaultSink) return;
    state.defaultSink = false;
    state.sinks.clear();
}

}  // namespace

const char* LogTypeName(LogType type) {
    switch (type) {
        case LogType::Error: return "Error";
        case LogType::Assert: return "Assert";
        case LogType::Warning: return "Warning";
        case LogType::Log: return "Info";
        case LogType::Exception: return "Exception";
    }
    return "?";
}

// Lets the format helpers skip building text that would be dropped; Write tests again, as the
// filter may change in between.
bool Log::WouldEmit(LogType type) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.enabled && PassesFilter(type, state.filter);
}

void Log::Write(LogType type, std::string_view message) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    if (!state.enabled || !PassesFilter(type, state.filter)) return;
    const std::string line = state.secrets.Apply(std::string(message));
    for (const auto& sink : state.sinks) sink->Write(type, line);
}

void Log::Exception(const std::exception& failure) {
    const auto* known = dynamic_cast<const Lumek::Exception*>(&failure);
    // Failures outside the Exception family have no TypeName, so they share one label.
    const std::string type = known ? known->TypeName() : "std::exception";
    Write(LogType::Exception, type + ": " + failure.what());
}

void Log::Exception(const std::exception_ptr& failure) {
    try {
        // Rethrowing is how the held failure's type is found; the pointer must not be null.
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        Exception(e);
    } catch (...) {
        Write(LogType::Exception, "unknown failure");
    }
}

void Log::SetFilter(LogType filter) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.filter = filter;
}

LogType Log::Filter() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.filter;
}

void Log::SetEnabled(bool enabled) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.enabled = enabled;
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    DropDefaultSink(state);
    state.sinks.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // Removes every match, so a sink added twice is gone after one call.
    std::erase(state.sinks, sink);
}

void Log::ClearSinks() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    DropDefaultSink(state);
    state.sinks.clear();
}

void Log::AddSecret(const std::string& secret) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.secrets.Add(secret);
}

std::string Log::Redact(std::string text) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.secrets.Apply(std::move(text));
}

}  // namespace Lumek
