#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace LumekAvatar::Testing {

// A small glTF model as a .gltf document with its buffer embedded as a data
// URI: a root object `name` with one child "<name>_mesh" carrying a triangle
// (a mesh renderer), textured by an embedded picture when `picture`, and a
// clip named `clip` that moves the child unless `clip` is empty.
std::vector<std::uint8_t> GltfModel(const std::string& name, bool picture = false, const std::string& clip = "");

// An asset archive: a zip of (entry name, bytes).
std::vector<std::uint8_t> Archive(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& entries);

// An archive holding that model as "<name>.gltf".
std::vector<std::uint8_t> ModelArchive(const std::string& name = "hat", bool picture = false,
                                       const std::string& clip = "");

}  // namespace LumekAvatar::Testing
