#pragma once

#include <nlohmann/json.hpp>
#include <tiny_gltf.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace Lumek::Testing {

// Builds small glTF models in memory for tests: a tinygltf::Model with one
// buffer that every Add call appends to, written out by tinygltf as .glb or as
// .gltf with the buffer embedded as a data URI. `model` is public so that a
// test can set or break anything before writing; every Add returns the index
// of what it added. Objects tinygltf writes as null because they hold only
// defaults (an unnamed node, an empty scene) are written as {}.
class GltfFixture {
public:
    GltfFixture();

    tinygltf::Model model;
    // When set, edits the JSON document as written, before it is packed: for
    // what tinygltf cannot write (such as sparse accessors).
    std::function<void(nlohmann::json&)> editJson;

    // A buffer view of its own over `bytes` (4-byte aligned in the buffer).
    int AddView(std::span<const std::uint8_t> bytes);
    // An accessor over a new view holding the values, tightly packed.
    int AddFloats(const std::vector<float>& values, int type);
    int AddUnsignedShorts(const std::vector<std::uint16_t>& values, int type, bool normalized = false);
    int AddUnsignedBytes(const std::vector<std::uint8_t>& values, int type, bool normalized = false);

    // A node; with parent -1 it is a root of the scene.
    int AddNode(const std::string& name, int parent = -1);
    // A mesh of one triangle-list primitive over the POSITION accessor.
    int AddMesh(const std::string& name, int positions, int indices = -1, int material = -1);
    // A picture embedded in a buffer view, and a texture showing it.
    int AddTexture(std::span<const std::uint8_t> pictureBytes, const std::string& mimeType);
    // An animation of one channel over new key time and value accessors
    // (values: 3 or 4 floats a key, by path).
    int AddAnimation(const std::string& name, int node, const std::string& path, const std::vector<float>& times,
                     const std::vector<float>& values, const std::string& interpolation = "LINEAR");

    std::vector<std::uint8_t> Glb() const;
    std::vector<std::uint8_t> Gltf() const;

    // A small rigged, animated, textured model: root "Root" (with
    // extras.animationPlayer) over mesh node "Body" and the joints "Hips" and
    // "Spine" (child of Hips); a triangle pair skinned to both joints with
    // normals, UVs and a material with extras.shader and extras.colors; and
    // the animation "Wave" rotating Spine over 1.5 seconds.
    static GltfFixture RiggedQuad();

private:
    int AddAccessor(std::span<const std::uint8_t> bytes, int componentType, int type, std::size_t count,
                    bool normalized);
    std::vector<std::uint8_t> Write(bool binary) const;
    std::string EditJson(const std::string& text) const;
};

} // namespace Lumek::Testing
