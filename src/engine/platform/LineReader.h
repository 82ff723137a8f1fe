#pragma once
#include <optional>
#include <string>

namespace Lumek {

// Reads lines from a file descriptor (standard input by default) without
// waiting, so that a frame loop can take commands as they come.
class LineReader {
public:
    explicit LineReader(int fileDescriptor = 0) : _fd(fileDescriptor) {}

    // The next whole line (without its end), when one has arrived; the last
    // line of the input counts once the input has ended, with or without
    // its end.
    std::optional<std::string> TryRead();
    // The input has ended and every line has been read.
    bool Ended() const { return _ended && _pending.empty(); }

private:
    int _fd;
    std::string _pending;
    bool _ended = false;
};

}  // namespace Lumek
