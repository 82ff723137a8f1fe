#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Lumek::Gltf {

// The parts of a .glb or .gltf file, checked before tinygltf sees them.
struct GltfContainer {
    bool binary = false;
    // What tinygltf is given: a .glb up to its declared length, or the JSON
    // text without trailing zero bytes.
    std::span<const std::uint8_t> content;
    std::string_view json;
};

// Tells binary from JSON glTF by the magic number. For a .glb, checks the
// header and that its chunks lie within the file; for either, that the JSON
// nests no deeper than MaxModelJsonDepth. Throws ModelError "<file>: ...".
GltfContainer SplitGltfContainer(std::span<const std::uint8_t> bytes, const std::string& file);

} // namespace Lumek::Gltf
