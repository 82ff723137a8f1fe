/*
 * Resolves the /proc/self/exe link on Linux; a failed read or another platform gives an empty
 * string.
 */
#include "engine/platform/ExecutablePath.h"

#include <filesystem>
#include <system_error>

namespace Lumek::Platform {

std::string ExecutablePath() {
#if defined(__linux__)
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
#else
    return {};
#endif
}

}  // namespace Lumek::Platform
