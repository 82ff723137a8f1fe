/*
 * Turns one script line into a typed value without running it. ParseScriptLine classifies the line
 * by its first word, hands directives to ParseFrames or ParseWait, and builds host commands
 * itself. No state is kept between lines, so a caller can report a malformed one and go on with
 * the next.
 */
#include "ScriptLine.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace LumekCli {
namespace {

// The casts matter because isspace is undefined for negative values other than EOF, which bytes
// above 127 become where char is signed.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// Expects text without leading blanks, or the first word comes back empty. "@wait onInitiated 5"
// gives "@wait" and "onInitiated 5"; ParseWait then splits the second part again.
std::pair<std::string_view, std::string_view> SplitWord(std::string_view text) {
    const auto space = text.find_first_of(" \t");
    if (space == std::string_view::npos) return {text, {}};
    return {text.substr(0, space), Trim(text.substr(space + 1))};
}

bool IsIdentifier(std::string_view word) {
    if (word.empty() || !(std::isalpha(static_cast<unsigned char>(word[0])) || word[0] == '_')) return false;
    for (char c : word)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

FramesDirective ParseFrames(std::string_view rest) {
    int frames = 0;
    const auto result = std::from_chars(rest.data(), rest.data() + rest.size(), frames);
    // The whole text must be consumed, so "10x" and "1.5" are refused.
    if (rest.empty() || result.ec != std::errc() || result.ptr != rest.data() + rest.size() || frames < 0 ||
        frames > MaxFramesPerDirective)
        throw std::invalid_argument("@frames needs a whole number of frames from 0 to " +
                                    std::to_string(MaxFramesPerDirective));
    return {frames};
}

WaitDirective ParseWait(std::string_view rest) {
    auto [callback, seconds] = SplitWord(rest);
    if (!IsIdentifier(callback)) throw std::invalid_argument("@wait needs a callback name, e.g. @wait onInitiated 5");
    // The time-out starts at the struct's default of 10 s, which stands when the line gives none.
    WaitDirective wait{std::string(callback)};
    if (!seconds.empty()) {
        const auto result = std::from_chars(seconds.data(), seconds.data() + seconds.size(), wait.seconds);
        if (result.ec != std::errc() || result.ptr != seconds.data() + seconds.size() ||
            !std::isfinite(wait.seconds) || wait.seconds <= 0 || wait.seconds > MaxWaitSeconds)
            throw std::invalid_argument("@wait time-out must be a number of seconds above 0 and at most 3600");
    }
    return wait;
}

}  // namespace

ScriptLine ParseScriptLine(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == '#') return EmptyLine{};
    auto [word, rest] = SplitWord(trimmed);
    if (word == "@frames") return ParseFrames(rest);
    if (word == "@wait") return ParseWait(rest);
    // The word has at least one character here, since trimmed starts with a non-blank, so front is
    // valid.
    if (word.front() == '@') throw std::invalid_argument("unknown directive " + std::string(word));
    if (!IsIdentifier(word))
        // The word is not shown: it may be the rest of a document, key and all,
        // broken onto a line of its own.
        throw std::invalid_argument("a command name is letters, digits and '_' (a document goes on its command's line)");
    // The argument runs to the end of the line as written (leading blanks cut).
    const auto start = line.find(word) + word.size();
    // Cut from line and not taken from rest, which has lost its trailing blanks: "Say hi  " passes
    // on "hi  ".
    std::string_view argument = line.substr(start);
    while (!argument.empty() && (argument.front() == ' ' || argument.front() == '\t')) argument.remove_prefix(1);
    return HostCommandLine{std::string(word), std::string(argument)};
}

}  // namespace LumekCli
