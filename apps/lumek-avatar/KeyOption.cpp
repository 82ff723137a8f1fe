/*
 * Settles the key from two options that exclude each other; an empty string stands for no key.
 */
#include "KeyOption.h"

#include <fstream>

#include "CliCommand.h"

namespace LumekCli {

std::string KeyFromArguments(const CliArguments& arguments) {
    const auto key = arguments.Option("key");
    const auto keyFile = arguments.Option("key-file");
    if (key && keyFile) throw UsageError{"give either --key or --key-file, not both"};
    if (key) return *key;
    if (!keyFile) return {};
    std::ifstream in(*keyFile);
    std::string line;
    if (!in || !std::getline(in, line)) throw UsageError{"cannot read a key from " + *keyFile};
    // getline leaves the carriage return of a CRLF file, which would otherwise become part of the
    // key.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace LumekCli
