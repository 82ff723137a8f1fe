/*
 * Gathers whatever bytes the descriptor has ready and hands them out one line per call, polling
 * with a zero timeout before each read so that it does not wait for input.
 */
#include "engine/platform/LineReader.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace Lumek {

std::optional<std::string> LineReader::TryRead() {
    for (;;) {
        // Buffered lines go out before the descriptor is touched: "a\nb\n" read at once yields "a"
        // now and "b" on the next call.
        if (const auto end = _pending.find('\n'); end != std::string::npos) {
            std::string line = _pending.substr(0, end);
            _pending.erase(0, end + 1);
            return line;
        }
        if (_ended) break;
        pollfd ready{_fd, POLLIN, 0};
        const int polled = ::poll(&ready, 1, 0);
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) return std::nullopt;
        char buffer[4096];
        const ssize_t count = ::read(_fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            _ended = true;
            break;
        }
        _pending.append(buffer, static_cast<std::size_t>(count));
    }
    if (_pending.empty()) return std::nullopt;
    // An unfinished last line is returned once; emptying the buffer lets Ended() become true.
    return std::exchange(_pending, std::string());
}

}  // namespace Lumek
