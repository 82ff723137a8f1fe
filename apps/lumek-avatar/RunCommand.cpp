// lumek-avatar run: a host that reads commands from standard input.
#include <cstdio>
#include <iostream>
#include <string>

#include "CliArguments.h"
#include "CliCommand.h"
#include "HostCallPrinter.h"
#include "ModuleHostSetup.h"
#include "ScriptLine.h"

namespace LumekCli {
namespace {

constexpr float FrameSeconds = 1.0f / 60.0f;

int Run(const std::vector<std::string>& args) {
    CliArguments arguments(args, {"resources", "screen"});
    if (!arguments.Positionals().empty()) throw UsageError{"run takes no positional arguments"};
    auto host = MakeModuleHost(arguments);
    HostCallPrinter printer;
    host->SetCallback([&](const std::string& c, const std::string& m, const std::optional<std::string>& a) {
        printer.Print(c, m, a);
    });

    int status = 0;
    std::string text;
    for (int lineNumber = 1; !host->UnloadRequested() && std::getline(std::cin, text); ++lineNumber) {
        try {
            const ScriptLine line = ParseScriptLine(text);
            if (const auto* command = std::get_if<HostCommandLine>(&line)) {
                host->Command(command->method, command->argument);
            } else if (const auto* frames = std::get_if<FramesDirective>(&line)) {
                for (int i = 0; i < frames->frames && !host->UnloadRequested(); ++i) host->Frame(FrameSeconds);
            } else if (const auto* wait = std::get_if<WaitDirective>(&line)) {
                const int limit = static_cast<int>(wait->seconds / FrameSeconds + 0.5f);
                for (int i = 0; i < limit && !printer.Heard(wait->callback) && !host->UnloadRequested(); ++i)
                    host->Frame(FrameSeconds);
                if (!printer.Take(wait->callback)) {
                    std::fprintf(stderr, "line %d: no %s within %g s\n", lineNumber, wait->callback.c_str(),
                                 wait->seconds);
                    status = 1;
                }
            }
        } catch (const std::invalid_argument& error) {
            std::fprintf(stderr, "line %d: %s\n", lineNumber, error.what());
        }
    }
    return status;
}

const CliCommandRegistration registration({"run", "[--resources DIR] [--screen WxH]",
                                            "read host commands from standard input, print host callbacks",
                                            Run});

}  // namespace
}  // namespace LumekCli
