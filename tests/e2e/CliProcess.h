#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

namespace LumekAvatar::Testing {

// The lumek-avatar program running beside the test, for sessions that go back
// and forth: lines to its standard input, lines from its output and error.
class CliProcess {
public:
    explicit CliProcess(const std::vector<std::string>& arguments);
    // Ends the program if it still runs.
    ~CliProcess();
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    void WriteLine(const std::string& line);
    // Reads standard output (or error) until a line holding `fragment` has
    // come, and returns that line; empty when the stream ended (or nothing
    // came for a minute) first.
    std::string ReadOutputUntil(const std::string& fragment);
    std::string ReadErrorUntil(const std::string& fragment);
    // Waits for the end; the exit status, or -1 when it was killed.
    int Wait();
    // Everything read from standard output and error so far.
    const std::string& Output() const { return _out.text; }
    const std::string& Error() const { return _err.text; }

private:
    struct Stream {
        int fd = -1;
        std::string text;
        std::size_t scanned = 0;
    };
    static std::string ReadUntil(Stream& stream, const std::string& fragment);

    pid_t _pid = -1;
    int _in = -1;
    Stream _out, _err;
};

}  // namespace LumekAvatar::Testing
