#include "engine/assets/BuiltinResources.h"

#include <cstdlib>
#include <map>

#include "engine/assets/GltfReader.h"
#include "engine/assets/ImportedModel.h"
#include "engine/assets/ModelError.h"
#include "engine/assets/ModelImporter.h"
#include "engine/core/Exceptions.h"
#include "engine/platform/Files.h"

namespace Lumek {

namespace {

std::string& SetDirectoryValue() {
    static std::string directory;
    return directory;
}

std::map<std::string, std::span<const std::uint8_t>>& Embedded() {
    static std::map<std::string, std::span<const std::uint8_t>> embedded;
    return embedded;
}

// Keyed by file (compiled-in ones by "builtin:" and their name), so that
// pointing the player at another directory imports that directory's files
// rather than handing out the earlier ones.
std::map<std::string, ImportedModel>& Imported() {
    static std::map<std::string, ImportedModel> imported;
    return imported;
}

// The file of the model at `path`, as messages and the import cache name
// it: the overriding directory's file, or "builtin:" and the compiled-in name.
std::string ModelFileName(const std::string& path) {
    const std::string directory = BuiltinResources::Directory();
    return directory.empty() ? "builtin:" + path + ".glb" : Files::Combine(directory, path + ".glb");
}

// The bytes of the model at `path` (read into `storage` from an overriding
// directory).
std::span<const std::uint8_t> FindModelFile(const std::string& path, std::vector<std::uint8_t>& storage) {
    if (BuiltinResources::Directory().empty()) {
        const auto embedded = Embedded().find(path + ".glb");
        if (embedded == Embedded().end())
            throw FileNotFoundException("The built-in resource " + path +
                                        " is missing: it is not compiled in and LUMEK_BUILTIN_DIR is not set");
        return embedded->second;
    }
    const std::string file = ModelFileName(path);
    if (!Files::Exists(file))
        throw FileNotFoundException("The built-in resource " + path + " is missing: no file " + file);
    storage = Files::ReadAllBytes(file);
    return storage;
}

}  // namespace

std::vector<std::uint8_t> BuiltinResources::ReadModelFile(const std::string& path) {
    std::vector<std::uint8_t> storage;
    const auto bytes = FindModelFile(path, storage);
    return {bytes.begin(), bytes.end()};
}

void BuiltinResources::Embed(const std::string& fileName, std::span<const std::uint8_t> bytes) {
    Embedded()[fileName] = bytes;
}

void BuiltinResources::SetDirectory(std::string directory) { SetDirectoryValue() = std::move(directory); }

std::string BuiltinResources::Directory() {
    if (!SetDirectoryValue().empty()) return SetDirectoryValue();
    if (const char* fromEnvironment = std::getenv("LUMEK_BUILTIN_DIR"); fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    return {};
}

std::shared_ptr<SceneObject> BuiltinResources::LoadSceneObject(const std::string& path) {
    const std::string file = ModelFileName(path);
    if (auto found = Imported().find(file); found != Imported().end()) return found->second.root;
    std::vector<std::uint8_t> storage;
    const auto bytes = FindModelFile(path, storage);
    try {
        ImportedModel model = ModelImporter::Import(ReadGltf(bytes, file), path);
        return Imported().emplace(file, std::move(model)).first->second.root;
    } catch (const ModelError& failure) {
        throw FormatException(std::string("The built-in resource ") + path + " cannot be read: " + failure.what());
    }
}

}  // namespace Lumek
