/*
 * Turns command-line options into a module host. The screen size is handed to the host's
 * constructor, while the resource directory is a static setting of ResourceLoader, shared by the
 * whole process and not tied to this host.
 */
#include "ModuleHostSetup.h"

#include "loader/ResourceLoader.h"

namespace LumekCli {

std::unique_ptr<LumekAvatar::ModuleHost> MakeModuleHost(const CliArguments& arguments) {
    LumekAvatar::ModuleHostOptions options;
    if (auto screen = arguments.Option("screen")) {
        auto [width, height] = CliArguments::ParseSize(*screen);
        options.screenWidth = width;
        options.screenHeight = height;
    }
    auto host = std::make_unique<LumekAvatar::ModuleHost>(options);
    // The directory in force until a command's document names another.
    if (auto resources = arguments.Option("resources")) LumekAvatar::ResourceLoader::ResourceDirectory = *resources;
    return host;
}

}  // namespace LumekCli
