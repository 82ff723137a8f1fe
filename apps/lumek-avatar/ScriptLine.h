#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace LumekCli {

// One line of a `run` script: a host command, a directive, or nothing (blank
// lines and lines starting with '#').
struct HostCommandLine {
    std::string method;
    std::string argument;  // to the end of the line; empty when none
};
struct FramesDirective {
    int frames = 0;
};
struct WaitDirective {
    std::string callback;
    float seconds = 10;  // of player time, stepped at 1/60 s a frame
};
struct EmptyLine {};

using ScriptLine = std::variant<EmptyLine, HostCommandLine, FramesDirective, WaitDirective>;

// Parses one line; a malformed line throws std::invalid_argument with a message
// that says what is wrong.
ScriptLine ParseScriptLine(std::string_view line);

// Bounds that keep a script from stepping the player for days.
inline constexpr int MaxFramesPerDirective = 1'000'000;
inline constexpr float MaxWaitSeconds = 3600;

}  // namespace LumekCli
