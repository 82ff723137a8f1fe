#pragma once
#include <string>

#include "CliArguments.h"

namespace LumekCli {

// The key of --key KEY, or of --key-file FILE (its first line), which keeps the
// key out of the process list and the shell history. Empty when neither is
// given. The key is never printed.
std::string KeyFromArguments(const CliArguments& arguments);

}  // namespace LumekCli
