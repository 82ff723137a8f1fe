#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/ModelData.h"

namespace LumekCli {

// A model as the player loads it from an archive: read, then made into a
// scene template, which bounds the hierarchy's depth and decodes every
// picture a material shows. What the player refuses is refused here with
// the player's reason.
Lumek::ModelData LoadModel(const std::string& name, const std::vector<std::uint8_t>& bytes);

}  // namespace LumekCli
