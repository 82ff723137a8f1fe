#pragma once
#include <optional>
#include <string>

#include "HostCallPrinter.h"
#include "bridge/ModuleHost.h"

namespace LumekCli {

// Runs the lines of a host script (docs/cli.md) against a module host:
// commands at once, `@frames` and `@wait` as frames owed before the script's
// next line. `run` steps the owed frames at once; `view` steps one frame per
// tick of its clock and reads on when none are owed.
class ScriptSession {
public:
    static constexpr float FrameSeconds = 1.0f / 60.0f;

    // Prints the host's callbacks from now on (HostCallPrinter).
    explicit ScriptSession(LumekAvatar::ModuleHost& host);
    ~ScriptSession() { _host.SetCallback(nullptr); }
    ScriptSession(const ScriptSession&) = delete;
    ScriptSession& operator=(const ScriptSession&) = delete;

    // Runs one line; a malformed one is reported on standard error with its
    // number and the script goes on.
    void Take(const std::string& text, int lineNumber);
    // Whether the last directive still owes frames. A wait ends here once its
    // callback was heard, or with a report (and exit status 1) once its time
    // is up or the session ended without it.
    bool Waiting();
    // Steps one frame of 1/60 s, counted towards the directive owing frames.
    void Frame();

    bool Ended() const { return _host.UnloadRequested(); }
    // 1 once a wait timed out, else 0.
    int Status() const { return _status; }

private:
    struct PendingWait {
        std::string callback;
        float seconds = 0;
        int lineNumber = 0;
    };

    LumekAvatar::ModuleHost& _host;
    HostCallPrinter _printer;
    int _framesOwed = 0;
    std::optional<PendingWait> _wait;
    int _status = 0;
};

}  // namespace LumekCli
