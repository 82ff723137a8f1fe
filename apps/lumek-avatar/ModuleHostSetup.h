#pragma once
#include <memory>

#include "CliArguments.h"
#include "bridge/ModuleHost.h"

namespace LumekCli {

// A module host for a sub-command: --screen WxH sets the screen size and
// --resources DIR the resource directory; log lines go to standard error.
std::unique_ptr<LumekAvatar::ModuleHost> MakeModuleHost(const CliArguments& arguments);

}  // namespace LumekCli
