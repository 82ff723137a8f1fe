#pragma once

#include "engine/assets/GltfAccessors.h"
#include "engine/assets/ModelData.h"

namespace Lumek::Gltf {

// The animations with their translation, rotation and scale channels in the
// player's coordinates. Key times must be finite and never decrease, and the
// number of values must match the number of keys.
std::vector<ModelData::Animation> ReadAnimations(GltfContext& context, GltfAccessors& accessors);

} // namespace Lumek::Gltf
