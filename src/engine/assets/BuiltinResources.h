#pragma once
#include <memory>
#include <string>

namespace Lumek {

class SceneObject;

// Resources that ship with the player as files beside it: "prefab/bone" is
// the model file <dir>/prefab/bone.glb. The directory is, in this order, the
// one given to SetDirectory, the environment variable LUMEK_BUILTIN_DIR, or
// <directory of the executable>/../share/lumek-avatar/builtin.
class BuiltinResources {
public:
    // The scene template of the model at `path`, imported on first request
    // and kept for the rest of the process; copy it with
    // SceneObject::Instantiate. Throws FileNotFoundException naming the file
    // when it is missing, FormatException when it is no model.
    static std::shared_ptr<SceneObject> LoadSceneObject(const std::string& path);

    // Overrides the search; an empty directory restores it.
    static void SetDirectory(std::string directory);
    // The directory in use now (empty when none can be found).
    static std::string Directory();
};

}  // namespace Lumek
