// lumek-avatar check: validates a resource directory for the people who make content.
#include <cstdio>
#include <filesystem>
#include <set>

#include "CliArguments.h"
#include "CliCommand.h"
#include "ContentCheck.h"
#include "KeyOption.h"
#include "engine/assets/BuiltinResources.h"
#include "engine/assets/GltfReader.h"

namespace LumekCli {
namespace {

// The names of the avatar's bone map: the skeleton's objects, its root as
// the avatar names its copy.
std::set<std::string> SkeletonBones() {
    const Lumek::ModelData skeleton =
        Lumek::ReadGltf(Lumek::BuiltinResources::ReadModelFile("prefab/bone"), "prefab/bone.glb");
    std::set<std::string> bones{"bone"};
    // Nodes without a parent are left out under their own names; "bone", inserted above, stands
    // for the root. A descriptor or clip that uses the root's name from the model file is
    // therefore reported.
    for (std::size_t i = 0; i < skeleton.nodes.size(); ++i)
        if (skeleton.nodes[i].parent >= 0) bones.insert(skeleton.nodes[i].name);
    return bones;
}

// Problem lines go to standard output and their count to standard error, so redirected output
// holds just the list. The return value is 0 for a directory without problems and 1 otherwise,
// which lets scripts test it.
int Check(const std::vector<std::string>& args) {
    CliArguments arguments(args, {"key", "key-file"});
    const std::string& directory = arguments.Required(0, "resource directory");
    if (arguments.Positionals().size() > 1) throw UsageError{"check takes one resource directory"};
    if (!std::filesystem::is_directory(directory)) throw UsageError{directory + " is no directory"};
    ResourceFolder folder(directory, KeyFromArguments(arguments));
    // ContentCheck keeps a reference to the folder, so the folder is a named local that outlives
    // it; the problems come back by value.
    const auto problems = ContentCheck(folder, SkeletonBones()).Run();
    for (const auto& problem : problems) std::printf("%s: %s\n", problem.file.c_str(), problem.message.c_str());
    if (problems.empty()) {
        std::printf("%s: no problems\n", directory.c_str());
        return 0;
    }
    std::fprintf(stderr, "%s: %zu problem%s\n", directory.c_str(), problems.size(), problems.size() == 1 ? "" : "s");
    return 1;
}

const CliCommandRegistration registration({"check", "DIR [--key KEY]",
                                            "validate a resource directory as the module would use it", Check});

}  // namespace
}  // namespace LumekCli
