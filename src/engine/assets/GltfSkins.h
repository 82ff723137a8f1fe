#pragma once

#include "engine/assets/GltfAccessors.h"
#include "engine/assets/ModelData.h"

namespace Lumek::Gltf {

// The skins with checked joint and skeleton nodes and one inverse bind
// matrix per joint, in the player's coordinates.
std::vector<ModelData::Skin> ReadSkins(GltfContext& context, GltfAccessors& accessors);

// Fails when a node draws a mesh with a skin whose joints the mesh's joint
// indices do not all fit.
void CheckSkinnedMeshes(const GltfContext& context, const ModelData& model);

} // namespace Lumek::Gltf
