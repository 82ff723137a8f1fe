/*
 * Drives a module host from parsed script lines. Take runs a command at once or records the frames
 * a directive owes; the caller then steps Frame while Waiting returns true, and takes the next
 * line after that. The Waiting call that returns false also settles a pending wait.
 */
#include "ScriptSession.h"

#include <cstdio>
#include <stdexcept>

#include "ScriptLine.h"

namespace LumekCli {

ScriptSession::ScriptSession(LumekAvatar::ModuleHost& host) : _host(host) {
    _host.SetCallback([this](const std::string& className, const std::string& method,
                             const std::optional<std::string>& argument) {
        _printer.Print(className, method, argument);
    });
}

void ScriptSession::Take(const std::string& text, int lineNumber) {
    try {
        const ScriptLine line = ParseScriptLine(text);
        if (const auto* command = std::get_if<HostCommandLine>(&line)) {
            _host.Command(command->method, command->argument);
        } else if (const auto* frames = std::get_if<FramesDirective>(&line)) {
            _framesOwed = frames->frames;
        } else if (const auto* wait = std::get_if<WaitDirective>(&line)) {
            // Rounds to the nearest frame: 5 s owes 300.
            _framesOwed = static_cast<int>(wait->seconds / FrameSeconds + 0.5f);
            _wait = PendingWait{wait->callback, wait->seconds, lineNumber};
        }
    } catch (const std::invalid_argument& error) {
        std::fprintf(stderr, "line %d: %s\n", lineNumber, error.what());
    }
}

bool ScriptSession::Waiting() {
    const bool heard = _wait && _printer.Heard(_wait->callback);
    if (_framesOwed > 0 && !heard && !Ended()) return true;
    // Also reached when the callback came early, so leftover frames are dropped.
    _framesOwed = 0;
    if (_wait) {
        if (!_printer.Take(_wait->callback)) {
            std::fprintf(stderr, "line %d: no %s within %g s\n", _wait->lineNumber, _wait->callback.c_str(),
                         _wait->seconds);
            _status = 1;
        }
        _wait.reset();
    }
    return false;
}

void ScriptSession::Frame() {
    _host.Frame(FrameSeconds);
    // view steps frames even when none are owed, so the count must stop at 0.
    if (_framesOwed > 0) --_framesOwed;
}

}  // namespace LumekCli
