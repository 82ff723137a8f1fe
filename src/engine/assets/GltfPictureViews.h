#pragma once

#include <string>
#include <string_view>

namespace Lumek::Gltf {

// tinygltf hands a picture stored in a buffer view to its image loader as a
// pointer into the buffer without checking that the view lies within the
// buffer. This checks, on the JSON before tinygltf reads it, that every
// picture's buffer view does; values tinygltf itself rejects are left to it.
// Throws ModelError "<file>: ...".
void CheckPictureViews(std::string_view json, const std::string& file);

} // namespace Lumek::Gltf
