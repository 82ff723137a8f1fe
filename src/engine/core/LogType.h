#pragma once

namespace Lumek {

// Ranked levels from most to least severe; exception reports stand apart.
enum class LogType { Error, Assert, Warning, Log, Exception };

const char* LogTypeName(LogType type);

// The filter rule: exception reports always pass; a ranked line passes when the
// filter is a ranked level and the line ranks at that level or above. With the
// filter at Exception no ranked line passes.
constexpr bool PassesFilter(LogType line, LogType filter) {
    if (line == LogType::Exception) return true;
    if (filter == LogType::Exception) return false;
    return static_cast<int>(line) <= static_cast<int>(filter);
}

}  // namespace Lumek
