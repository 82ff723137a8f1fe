#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "FileSet.h"

namespace Lumek::Content {

// The sample animations and their prop, as asset archives. An animation archive
// "<id>.assetbundle" holds "<id>.txt" (the animation document) and "<id>.glb": a
// bare copy of the skeleton's nodes with one glTF animation named <id> that
// moves the bones (never the root, which the avatar renames). Every loop ends
// in the pose it starts with.
class SampleAnimations {
public:
    // A bone's pose: its rotation and its offset from the rest position.
    struct BonePose {
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 offset{0.0f};
    };
    using Pose = std::map<std::string, BonePose>;
    struct Clip {
        std::string id;
        float length = 0.0f;
        std::vector<std::string> props;  // ids of the props, on PropBone
        std::function<Pose(float time)> pose;
    };

    static constexpr const char* Balloon = "prop_balloon";
    static constexpr const char* PropBone = "hand_L";
    // Keys per second; the last key lies exactly at the clip's length.
    static constexpr float KeyRate = 30.0f;

    static const std::vector<Clip>& Clips();
    // The clip's glb, sampled from its pose function.
    static std::vector<std::uint8_t> ClipGlb(const Clip& clip);
    static std::string Document(const Clip& clip);
    // Every animation archive and the prop's archive.
    static FileSet Files();
};

}  // namespace Lumek::Content
