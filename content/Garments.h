#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "MeshData.h"

namespace Lumek::Content {

// The skinned clothes of the sample content, fitted over the skeleton's body.
// Each glb has a root object named after the mesh, holding a copy of the
// skeleton's bones (the same names, so the avatar rebinds them) and the
// skinned mesh, whose inverse bind matrices match the skeleton's rest pose.
class Garments {
public:
    // Heights (glTF y of the skeleton asset) where the torsos start and end,
    // and where a chest logo sits; the pictures are drawn to match.
    static constexpr float TeeTop = 0.41f;
    static constexpr float TeeBottom = -0.08f;
    static constexpr float HoodieTop = 0.42f;
    static constexpr float HoodieBottom = -0.14f;
    static constexpr float SuitTop = 0.42f;
    static constexpr float SuitBottom = -0.06f;
    static constexpr float ChestLogoY = 0.27f;
    // The picture row (0 to 1) of height y on a torso from `top` to `bottom`.
    static float TorsoV(float y, float top, float bottom);

    static MeshData Tee();
    static MeshData Hoodie();
    static MeshData Suit();
    // The glb of a skinned garment with one Unlit/Texture material, whose
    // picture the avatar sets.
    static std::vector<std::uint8_t> Glb(const std::string& name, const MeshData& mesh);
};

}  // namespace Lumek::Content
