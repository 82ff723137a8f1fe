#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Lumek {

class SceneObject;

// Resources that ship with the player: "prefab/bone" is the model file
// "prefab/bone.glb". They are compiled into the library (see Embed); a
// directory, the one given to SetDirectory or else the environment variable
// LUMEK_BUILTIN_DIR, overrides them with the files <dir>/prefab/bone.glb.
class BuiltinResources {
public:
    // The scene template of the model at `path`, imported on first request
    // and kept for the rest of the process; copy it with
    // SceneObject::Instantiate. Throws FileNotFoundException naming the file
    // when it is missing, FormatException when it is no model.
    static std::shared_ptr<SceneObject> LoadSceneObject(const std::string& path);
    // The bytes of the model file at `path` as LoadSceneObject finds it, for
    // tools that read the model without a player. Throws as LoadSceneObject.
    static std::vector<std::uint8_t> ReadModelFile(const std::string& path);

    // Registers the compiled-in bytes of the file `fileName` ("prefab/bone.glb");
    // the bytes must outlive the process's use of them (static storage).
    static void Embed(const std::string& fileName, std::span<const std::uint8_t> bytes);

    // Overrides the compiled-in resources with a directory; an empty one
    // restores them (unless LUMEK_BUILTIN_DIR is set).
    static void SetDirectory(std::string directory);
    // The overriding directory in use now, empty when the compiled-in
    // resources serve.
    static std::string Directory();
};

}  // namespace Lumek
