#pragma once
#include <set>
#include <string>
#include <vector>

#include "ResourceFolder.h"

namespace LumekAvatar::Model::Resource {
class MeshResource;
}

namespace LumekCli {

// Validates a resource directory as the module would use it: every
// accessory document `<id>.json` and every animation archive (an archive
// holding a text asset of its own name), with what they name: mesh and prop
// archives and their scene objects, pictures, bones, shaders and clips.
class ContentCheck {
public:
    struct Problem {
        std::string file;
        std::string message;
    };

    // `skeletonBones`: the names the avatar's bone map holds, the places
    // `attach` can name and the objects clips and skins can bind to.
    ContentCheck(ResourceFolder& folder, std::set<std::string> skeletonBones);

    // Every problem found, in file order.
    std::vector<Problem> Run();

private:
    void CheckAccessory(const std::string& file);
    void CheckAnimation(const std::string& id, const ResourceFolder::Archive& archive);
    void CheckMeshResource(const std::string& file, const std::string& what,
                           const LumekAvatar::Model::Resource::MeshResource& resource);
    void CheckAttach(const std::string& file, const std::string& what, const std::string& attach);
    // The archive `<name>.assetbundle` holds the scene object `name`, whose
    // materials name known shaders and, attached by skin, whose skinned
    // renderers bind to bones of the skeleton.
    void CheckSceneObject(const std::string& file, const std::string& what, const std::string& name, bool bySkin);
    void CheckPicture(const std::string& file, const std::string& what, const std::string& id);
    const ResourceFolder::Archive* Open(const std::string& name);
    void Report(const std::string& file, const std::string& message);

    ResourceFolder& _folder;
    std::set<std::string> _bones;
    std::set<std::string> _checkedObjects;  // "<archive> <skin?>", each checked once
    std::vector<Problem> _problems;
};

}  // namespace LumekCli
