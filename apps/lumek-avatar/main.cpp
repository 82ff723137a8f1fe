// lumek-avatar: a host for the avatar module, and the tools around it.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "CliCommand.h"
#include "lumek_avatar.h"

namespace LumekCli {
namespace {

// A function-local static is built on first use, so registrations in other source files can add to
// it during static initialisation, whichever file comes first. A plain global might not be
// constructed yet.
std::vector<CliCommand>& Registry() {
    static std::vector<CliCommand> commands;
    return commands;
}

void PrintHelp(std::FILE* to) {
    std::fprintf(to, "usage: lumek-avatar COMMAND [ARGS...]\n       lumek-avatar help COMMAND | --version\n\n"
                     "commands:\n");
    for (const auto& command : Commands())
        std::fprintf(to, "  %s %s\n      %s\n", command.name.c_str(), command.usage.c_str(),
                     command.summary.c_str());
}

void PrintCommandHelp(const CliCommand& command) {
    std::printf("usage: lumek-avatar %s %s\n%s\n", command.name.c_str(), command.usage.c_str(),
                command.summary.c_str());
}

// The pointer refers to an element of the registry's vector, so it stays valid only while no
// command is added.
const CliCommand* FindCommand(const std::string& name) {
    for (const auto& command : Commands())
        if (command.name == name) return &command;
    return nullptr;
}

bool IsHelpOption(const std::string& arg) { return arg == "--help" || arg == "-h"; }

// An unknown first word, named without what follows a '=' (it may be a key).
void PrintUnknown(const std::string& word) {
    // A backward search from position 0 can match just there, which makes this a starts-with test.
    // "--key=abc" is printed as "--key".
    if (word.rfind('-', 0) == 0)
        std::fprintf(stderr, "lumek-avatar: unknown option %s (options follow the command)\n",
                     word.substr(0, word.find('=')).c_str());
    else
        std::fprintf(stderr, "lumek-avatar: unknown command '%s'\n", word.c_str());
    PrintHelp(stderr);
}

}  // namespace

const std::vector<CliCommand>& Commands() { return Registry(); }

// Commands are listed in the order their registrations ran, which the language leaves open between
// source files.
CliCommandRegistration::CliCommandRegistration(CliCommand command) { Registry().push_back(std::move(command)); }

}  // namespace LumekCli

int main(int argc, char** argv) {
    using namespace LumekCli;
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        PrintHelp(stderr);
        return 2;
    }
    const std::string& name = args[0];
    // A bare "help" ends here, so args[1] exists when "help" is met again below.
    if (IsHelpOption(name) || (name == "help" && args.size() == 1)) {
        PrintHelp(stdout);
        return 0;
    }
    if (name == "--version") {
        std::printf("lumek-avatar %s\n", lumek_version());
        return 0;
    }
    const std::string& wanted = name == "help" ? args[1] : name;
    const CliCommand* command = FindCommand(wanted);
    if (!command) {
        PrintUnknown(wanted);
        return 2;
    }
    const std::vector<std::string> commandArgs(args.begin() + 1, args.end());
    // A help option anywhere after the command wins before the command sees its arguments, so
    // "render --help" needs no model.
    if (name == "help" || std::any_of(commandArgs.begin(), commandArgs.end(), IsHelpOption)) {
        PrintCommandHelp(*command);
        return 0;
    }
    try {
        return command->run(commandArgs);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "lumek-avatar %s: %s\nusage: lumek-avatar %s %s\n", name.c_str(), error.message.c_str(),
                     name.c_str(), command->usage.c_str());
        // Status 2 marks a refused command line, 1 below a failure while running.
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "lumek-avatar %s: %s\n", name.c_str(), error.what());
        return 1;
    }
}
