// lumek-avatar: a host for the avatar module, and the tools around it.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "CliCommand.h"

namespace LumekCli {
namespace {

std::vector<CliCommand>& Registry() {
    static std::vector<CliCommand> commands;
    return commands;
}

void PrintHelp() {
    std::fprintf(stderr, "usage: lumek-avatar COMMAND [ARGS...]\n\ncommands:\n");
    for (const auto& command : Commands())
        std::fprintf(stderr, "  %s %s\n      %s\n", command.name.c_str(), command.usage.c_str(),
                     command.summary.c_str());
}

}  // namespace

const std::vector<CliCommand>& Commands() { return Registry(); }

CliCommandRegistration::CliCommandRegistration(CliCommand command) { Registry().push_back(std::move(command)); }

}  // namespace LumekCli

int main(int argc, char** argv) {
    using namespace LumekCli;
    if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "help") {
        PrintHelp();
        return argc < 2 ? 2 : 0;
    }
    const std::string name = argv[1];
    for (const auto& command : Commands()) {
        if (command.name != name) continue;
        try {
            return command.run(std::vector<std::string>(argv + 2, argv + argc));
        } catch (const UsageError& error) {
            std::fprintf(stderr, "lumek-avatar %s: %s\nusage: lumek-avatar %s %s\n", name.c_str(),
                         error.message.c_str(), name.c_str(), command.usage.c_str());
            return 2;
        } catch (const std::exception& error) {
            std::fprintf(stderr, "lumek-avatar %s: %s\n", name.c_str(), error.what());
            return 1;
        }
    }
    std::fprintf(stderr, "lumek-avatar: unknown command '%s'\n", name.c_str());
    PrintHelp();
    return 2;
}
