#pragma once

#include "engine/assets/ModelData.h"

#include <cstdint>
#include <span>
#include <string>

namespace Lumek {

// Reads a glTF 2.0 model, binary (.glb) or JSON (.gltf, told apart by the
// first bytes), whose buffers and pictures are embedded: in the binary chunk,
// or as data URIs. References to other files are refused. Trailing zero bytes
// after the content are ignored. Everything the model refers to is checked,
// within the bounds of ModelLimits.h, before it is used; a malformed or
// unsupported model throws ModelError, whose message starts with
// `nameForErrors`.
ModelData ReadGltf(std::span<const std::uint8_t> bytes, const std::string& nameForErrors);

} // namespace Lumek
