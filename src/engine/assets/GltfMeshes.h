#pragma once

#include "engine/assets/GltfAccessors.h"
#include "engine/assets/ModelData.h"

namespace Lumek::Gltf {

// Every glTF mesh as one Mesh with a Submesh per primitive, in the player's
// coordinates. Primitives must be triangle lists; indices are checked against
// their primitive's vertex count, materials against the file's materials.
std::vector<ModelData::Mesh> ReadMeshes(GltfContext& context, GltfAccessors& accessors);

} // namespace Lumek::Gltf
