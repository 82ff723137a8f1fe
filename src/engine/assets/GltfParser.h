#pragma once

#include "engine/assets/GltfContainer.h"

#include <tiny_gltf.h>

#include <string>

namespace Lumek::Gltf {

// Parses a checked container with tinygltf. Pictures given as data URIs keep
// their bytes in Image::image; pictures in buffer views are left to the
// reader, which copies them from the checked view. No file is ever opened:
// buffers or pictures that refer to other files fail (buffers) or are left
// without bytes (pictures). Throws ModelError "<file>: ...".
tinygltf::Model ParseGltf(const GltfContainer& container, const std::string& file);

} // namespace Lumek::Gltf
