#pragma once
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/type_precision.hpp>

namespace Lumek::Content {

// A triangle mesh in glTF coordinates (right-handed, Y up, front faces
// counter-clockwise). Joints and weights are either empty (a rigid mesh) or
// one entry per vertex (a skinned mesh, joints indexing the skin's list).
struct MeshData {
    struct Submesh {
        std::vector<std::uint32_t> indices;
        int material = -1;
    };
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<glm::u16vec4> joints;
    std::vector<glm::vec4> weights;
    std::vector<Submesh> submeshes;

    bool IsSkinned() const { return !joints.empty(); }
};

}  // namespace Lumek::Content
