#pragma once
#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "GltfBuilder.h"

namespace Lumek::Content {

// The bones of the built-in skeleton, which the sample accessories and clips
// share by name. All positions are glTF coordinates of the skeleton asset: its
// root at the origin, the body standing at z = +10 (the engine's z = -10)
// facing -Z, feet at y = -0.85 and head top at y = +0.85. Every bone rests
// unrotated, so each bone's axes are the skeleton's.
class SkeletonLayout {
public:
    struct Bone {
        std::string name;
        std::string parent;  // empty: a child of the root
        glm::vec3 translation;
    };
    // The nodes a builder got for the root and the bones.
    struct Nodes {
        int root = -1;
        std::map<std::string, int> byName;
        std::vector<int> joints;  // in Bones() order, for a skin
    };

    static constexpr const char* RootName = "Skeleton";
    // Depth of the body's middle (glTF z).
    static constexpr float BodyDepth = 10.0f;

    // Parents come before their children.
    static const std::vector<Bone>& Bones();
    // The bone's index in Bones(), which is its joint index in every skin of
    // the sample content. Throws ArgumentException for an unknown name.
    static int Joint(const std::string& bone);
    // The bone's rest position in the skeleton asset.
    static glm::vec3 RestPosition(const std::string& bone);
    // Adds the root node (with `rootName`) and a node for every bone at rest.
    static Nodes AddTo(GltfBuilder& builder, const std::string& rootName = RootName);
};

}  // namespace Lumek::Content
