#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "MeshData.h"

namespace Lumek::Content {

// The sample accessories that sit on one bone. Each mesh is authored in the
// skeleton's axes (glTF coordinates, front toward -Z) relative to its bone's
// origin, since the avatar places the object exactly on the bone.
class BoneAccessories {
public:
    // On the head bone.
    static MeshData HairShort();
    static MeshData HairBun();
    static MeshData Helmet();
    static MeshData GlassesRound();
    static MeshData GlassesStar();
    // On the chest bone, over the suit.
    static MeshData Backpack();

    // A glb whose single root object, named `name`, carries the mesh with one
    // Unlit/Texture material (drawn from both sides when `twoSided`), whose
    // picture the avatar sets.
    static std::vector<std::uint8_t> Glb(const std::string& name, const MeshData& mesh, bool twoSided);
};

}  // namespace Lumek::Content
