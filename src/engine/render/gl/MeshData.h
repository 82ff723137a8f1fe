#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/type_precision.hpp>

#include <cstdint>
#include <vector>

namespace Lumek::Gl {

// The vertices and triangles of a mesh, as the GL layer uploads them. Every
// per-vertex list other than positions is optional: empty means absent, else
// it has one entry per position. Joints and weights come together (4 bones
// per vertex, joints below MaxBones). Each submesh is a list of triangles,
// three indices into the vertices each, counter-clockwise when seen from
// the front in the final picture.
struct MeshData {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;  // glTF-style: v = 0 at the top of the picture
    std::vector<glm::u16vec4> joints;
    std::vector<glm::vec4> weights;
    std::vector<std::vector<std::uint32_t>> submeshIndices;
};

}  // namespace Lumek::Gl
