#include "engine/assets/BuiltinResources.h"

#include <cstdlib>
#include <filesystem>
#include <map>

#include "engine/assets/GltfReader.h"
#include "engine/assets/ModelError.h"
#include "engine/assets/ImportedModel.h"
#include "engine/assets/ModelImporter.h"
#include "engine/core/Exceptions.h"
#include "engine/platform/ExecutablePath.h"
#include "engine/platform/Files.h"

namespace Lumek {

namespace {

std::string& SetDirectoryValue() {
    static std::string directory;
    return directory;
}

// Keyed by file, so that pointing the player at another directory imports
// that directory's files rather than handing out the earlier ones.
std::map<std::string, ImportedModel>& Imported() {
    static std::map<std::string, ImportedModel> imported;
    return imported;
}

}  // namespace

void BuiltinResources::SetDirectory(std::string directory) { SetDirectoryValue() = std::move(directory); }

std::string BuiltinResources::Directory() {
    if (!SetDirectoryValue().empty()) return SetDirectoryValue();
    if (const char* fromEnvironment = std::getenv("LUMEK_BUILTIN_DIR"); fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    const std::string executable = Platform::ExecutablePath();
    if (executable.empty()) return {};
    return (std::filesystem::path(executable).parent_path() / ".." / "share" / "lumek-avatar" / "builtin")
        .lexically_normal()
        .string();
}

std::shared_ptr<SceneObject> BuiltinResources::LoadSceneObject(const std::string& path) {
    const std::string directory = Directory();
    const std::string file = Files::Combine(directory, path + ".glb");
    if (auto found = Imported().find(file); found != Imported().end()) return found->second.root;
    if (directory.empty() || !Files::Exists(file))
        throw FileNotFoundException("The built-in resource " + path + " is missing: no file " + file);
    const auto bytes = Files::ReadAllBytes(file);
    try {
        ImportedModel model = ModelImporter::Import(ReadGltf(bytes, file), path);
        return Imported().emplace(file, std::move(model)).first->second.root;
    } catch (const ModelError& failure) {
        throw FormatException(std::string("The built-in resource ") + path + " cannot be read: " + failure.what());
    }
}

}  // namespace Lumek
