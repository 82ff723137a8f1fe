// lumek-avatar run: a host that reads commands from standard input.
#include <iostream>
#include <string>

#include "CliArguments.h"
#include "CliCommand.h"
#include "ModuleHostSetup.h"
#include "ScriptSession.h"

namespace LumekCli {
namespace {

int Run(const std::vector<std::string>& args) {
    CliArguments arguments(args, {"resources", "screen"});
    if (!arguments.Positionals().empty()) throw UsageError{"run takes no positional arguments"};
    auto host = MakeModuleHost(arguments);
    // Declared after the host so that it is destroyed first: its destructor still calls the host.
    ScriptSession session(*host);
    std::string text;
    // Ended is tested before getline, so an unload request does not leave the loop blocked on
    // input. Blank lines count too, which keeps reported numbers in step with the script.
    for (int lineNumber = 1; !session.Ended() && std::getline(std::cin, text); ++lineNumber) {
        session.Take(text, lineNumber);
        while (session.Waiting()) session.Frame();
    }
    return session.Status();
}

const CliCommandRegistration registration({"run", "[--resources DIR] [--screen WxH]",
                                            "read host commands from standard input, print host callbacks",
                                            Run});

}  // namespace
}  // namespace LumekCli
