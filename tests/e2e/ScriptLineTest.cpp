/*
 * Checks how a single script line is parsed into a command, a directive or an empty line, and
 * which lines are refused with an exception.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "../../apps/lumek-avatar/ScriptLine.h"

namespace LumekCli {
namespace {

TEST(ScriptLine, CommandsAndDirectives) {
    // std::get throws when the variant holds another alternative, so a line taken for the wrong
    // kind fails here as well.
    auto command = std::get<HostCommandLine>(ParseScriptLine("Initiate {\"path\": \"a b\"}  \r"));
    EXPECT_EQ(command.method, "Initiate");
    // Just the carriage return is dropped from the end; trailing spaces remain part of the
    // argument.
    EXPECT_EQ(command.argument, "{\"path\": \"a b\"}  ");
    EXPECT_EQ(std::get<HostCommandLine>(ParseScriptLine("  Pause")).argument, "");
    EXPECT_EQ(std::get<FramesDirective>(ParseScriptLine("@frames 12")).frames, 12);
    const auto wait = std::get<WaitDirective>(ParseScriptLine("@wait onInitiated 2.5"));
    EXPECT_EQ(wait.callback, "onInitiated");
    EXPECT_FLOAT_EQ(wait.seconds, 2.5f);
    EXPECT_FLOAT_EQ(std::get<WaitDirective>(ParseScriptLine("@wait onInitiated")).seconds, 10.0f);
    for (const char* blank : {"", "   ", "# comment", "\r"})
        EXPECT_TRUE(std::holds_alternative<EmptyLine>(ParseScriptLine(blank))) << blank;
}

TEST(ScriptLine, MalformedLinesAreRefused) {
    // 99999999999 does not fit a 32-bit integer, and nan makes every ordered comparison false, so
    // a range check has to be written to refuse it.
    for (const char* bad : {"@frames", "@frames -1", "@frames 2x", "@frames 99999999999", "@wait", "@wait 5",
                            "@wait onX 0", "@wait onX nan", "@wait onX 4000", "@jump", "1abc", "a-b c", "{json}"})
        EXPECT_THROW(ParseScriptLine(bad), std::invalid_argument) << bad;
}

}  // namespace
}  // namespace LumekCli
