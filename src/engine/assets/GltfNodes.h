#pragma once

#include "engine/assets/GltfContext.h"
#include "engine/assets/ModelData.h"

namespace Lumek::Gltf {

// The nodes with their parents, local transforms in the player's coordinates
// and checked mesh and skin indices. Fails when a node has two parents or the
// hierarchy has a cycle.
std::vector<ModelData::Node> ReadNodes(const GltfContext& context);

// The default scene's root nodes (the first scene when none is named), or
// every node without a parent when the file has no scene.
std::vector<int> ReadRoots(const GltfContext& context, const std::vector<ModelData::Node>& nodes);

} // namespace Lumek::Gltf
