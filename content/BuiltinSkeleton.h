#pragma once
#include <cstdint>
#include <vector>

namespace Lumek::Content {

// The skeleton asset "prefab/bone" that ships with the player: a root object
// carrying the animation player, the bones of SkeletonLayout, a stylised
// skinned body (skin shader on skin, unlit pictures on the shorts and shoes)
// and a face quad on the head's front.
class BuiltinSkeleton {
public:
    static constexpr const char* FileName = "prefab/bone.glb";
    static constexpr const char* BodyObject = "body";
    // The face renderer's object; the avatar finds faces by the "m_facial" prefix.
    static constexpr const char* FaceObject = "m_facial_face";

    static std::vector<std::uint8_t> Glb();
};

}  // namespace Lumek::Content
