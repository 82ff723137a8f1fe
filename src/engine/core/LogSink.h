#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/LogType.h"

namespace Lumek {

// Receives the engine log's emitted entries.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogType type, const std::string& message) = 0;
};

// Writes "[Type] message" lines to standard error.
class StderrLogSink final : public LogSink {
public:
    void Write(LogType type, const std::string& message) override;
};

// Keeps every entry, for tests and tools that inspect the log.
class CaptureLogSink final : public LogSink {
public:
    struct Entry {
        LogType type;
        std::string message;
    };
    void Write(LogType type, const std::string& message) override;
    std::vector<Entry> Entries() const;
    bool Contains(LogType type, const std::string& fragment) const;
    bool ContainsAnywhere(const std::string& fragment) const;
    void Clear();

private:
    mutable std::mutex _mutex;
    std::vector<Entry> _entries;
};

}  // namespace Lumek
