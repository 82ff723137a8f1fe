#include "x11/XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace Lumek::Testing {

namespace {

bool XvfbInstalled() {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (::access((std::filesystem::path(folder) / "Xvfb").c_str(), X_OK) == 0) return true;
    return false;
}

class Xvfb {
public:
    Xvfb() {
        if (!XvfbInstalled()) {
            failure = "Xvfb is not installed";
            return;
        }
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0) {
            failure = "no pipe for Xvfb";
            return;
        }
        _pid = ::fork();
        if (_pid == 0) {
            ::close(pipeEnds[0]);
            // It goes with the test process, even one that crashes.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            // Its notes on the display numbers it tried are no test's business.
            if (int quiet = ::open("/dev/null", O_WRONLY); quiet >= 0) ::dup2(quiet, 2);
            const std::string fd = std::to_string(pipeEnds[1]);
            // Xvfb picks a free display number itself and writes it to the pipe.
            // -noreset: by default the server starts over when its last client leaves,
            // refusing connections for a moment, and each test's windows are a client.
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "2048x2048x24", "-nolisten", "tcp",
                     "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(pipeEnds[1]);
        std::string number;
        pollfd ready{pipeEnds[0], POLLIN, 0};
        char c = 0;
        // Generous, for a loaded machine; Xvfb answers within a second here.
        while (::poll(&ready, 1, 30'000) > 0 && ::read(pipeEnds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(pipeEnds[0]);
        if (number.empty()) {
            failure = "Xvfb did not start";
            return;
        }
        display = ":" + number;
        ::setenv("DISPLAY", display.c_str(), 1);
    }
    ~Xvfb() {
        if (_pid <= 0) return;
        ::kill(_pid, SIGTERM);
        ::waitpid(_pid, nullptr, 0);
    }

    std::string display;
    std::string failure;

private:
    pid_t _pid = -1;
};

}  // namespace

std::optional<std::string> UseXvfb() {
    static Xvfb server;
    if (!server.failure.empty()) return server.failure;
    return std::nullopt;
}

}  // namespace Lumek::Testing
