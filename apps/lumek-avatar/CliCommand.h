#pragma once
#include <string>
#include <vector>

namespace LumekCli {

// A sub-command of lumek-avatar. Each lives in its own file and registers
// itself with a static CliCommandRegistration.
struct CliCommand {
    std::string name;
    std::string usage;    // the argument synopsis, e.g. "DIR [--key KEY]"
    std::string summary;  // one line for the help text
    int (*run)(const std::vector<std::string>& args);
};

const std::vector<CliCommand>& Commands();

struct CliCommandRegistration {
    explicit CliCommandRegistration(CliCommand command);
};

// Thrown for bad command-line usage; main prints the message and the usage.
struct UsageError {
    std::string message;
};

}  // namespace LumekCli
