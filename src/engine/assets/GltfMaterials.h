#pragma once

#include "engine/assets/GltfAccessors.h"
#include "engine/assets/ModelData.h"

namespace Lumek::Gltf {

// The materials: base colour, the picture of the base colour texture and how
// it is sampled, and the player's extras (shader name, named colours).
std::vector<ModelData::Material> ReadMaterials(const GltfContext& context);

// The file's pictures as stored: from their buffer views, or from data URIs.
// Fails for a picture kept in another file.
std::vector<ModelData::Picture> ReadPictures(GltfContext& context, GltfAccessors& accessors);

} // namespace Lumek::Gltf
