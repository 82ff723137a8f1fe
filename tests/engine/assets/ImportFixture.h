#pragma once
#include <glm/glm.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/GltfFixture.h"

namespace Lumek::Testing {

// What importer tests build on the glTF fixture: placed nodes, a quad mesh
// with one primitive per material (optionally skinned), skins with distinct
// inverse bind matrices, materials with shader names and named colours, and
// animations of several channels.
class ImportFixture : public GltfFixture {
public:
    int AddPlacedNode(const std::string& name, int parent, glm::vec3 translation);
    void MarkAnimationPlayer(int node);

    int AddMaterial(const std::string& name, const std::string& shader, glm::vec4 baseColor, int texture = -1,
                    const std::map<std::string, glm::vec4>& colors = {});
    // A unit quad in the XY plane facing glTF's +Z: primitive p draws triangle
    // p % 2 with material materials[p] (-1: none). Normals only when asked;
    // when skinned the right-hand corners follow joint 1, the others joint 0.
    int AddQuadMesh(const std::vector<int>& materials, bool withNormals, bool skinned = false);
    void SetMesh(int node, int mesh, int skin = -1);
    // Joint j's inverse bind matrix moves by -j along y.
    int AddSkin(const std::vector<int>& joints, int skeleton = -1);

    struct Channel {
        int node;
        std::string path;           // "translation", "rotation", "scale"
        std::string interpolation;  // "STEP", "LINEAR", "CUBICSPLINE"
        std::vector<float> times;
        std::vector<float> values;  // 3 or 4 floats a value
    };
    void AddChannels(const std::string& name, const std::vector<Channel>& channels);
};

// A width x height PNG picture of one colour.
std::vector<std::uint8_t> SolidPng(int width, int height, glm::u8vec4 colour);

// A zip container of these entries, in this order.
std::vector<std::uint8_t> ZipOf(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& entries);

}  // namespace Lumek::Testing
