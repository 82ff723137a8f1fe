/*
 * Implements the stderr sink and a capturing sink that guards its entries with a mutex of its own.
 */
#include "engine/core/LogSink.h"

#include <cstdio>

namespace Lumek {

void StderrLogSink::Write(LogType type, const std::string& message) {
    // Passed as an argument and not as the format, so percent signs in a message print as they
    // are.
    std::fprintf(stderr, "[%s] %s\n", LogTypeName(type), message.c_str());
}

void CaptureLogSink::Write(LogType type, const std::string& message) {
    std::lock_guard lock(_mutex);
    _entries.push_back({type, message});
}

// Returns a copy, so the caller can walk it while other threads keep logging.
std::vector<CaptureLogSink::Entry> CaptureLogSink::Entries() const {
    std::lock_guard lock(_mutex);
    return _entries;
}

// Matching is case-sensitive, and an empty fragment matches any entry of the type.
bool CaptureLogSink::Contains(LogType type, const std::string& fragment) const {
    std::lock_guard lock(_mutex);
    for (const auto& entry : _entries)
        if (entry.type == type && entry.message.find(fragment) != std::string::npos) return true;
    return false;
}

bool CaptureLogSink::ContainsAnywhere(const std::string& fragment) const {
    std::lock_guard lock(_mutex);
    for (const auto& entry : _entries)
        if (entry.message.find(fragment) != std::string::npos) return true;
    return false;
}

void CaptureLogSink::Clear() {
    std::lock_guard lock(_mutex);
    _entries.clear();
}

}  // namespace Lumek
