#pragma once
#include <string>

namespace Lumek::Platform {

// The running program's own file, or empty where the system does not say
// (then resources are found through a setting instead).
std::string ExecutablePath();

}  // namespace Lumek::Platform
