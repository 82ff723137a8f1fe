/*
 * Merges the primitives of each glTF mesh into one set of vertex arrays, with one submesh of
 * indices per primitive. ReadMesh first finds out which attributes the mesh uses at all, then
 * appends each primitive's vertices and shifts its indices by the number of vertices already
 * there. Every attribute array in use grows by the same count per primitive, so one index
 * addresses the same vertex in all of them. Positions and normals are mirrored into the player's
 * coordinates as they are appended.
 */
#include "engine/assets/GltfMeshes.h"

#include "engine/assets/GltfCoordinates.h"

#include <algorithm>
#include <limits>

namespace Lumek::Gltf {

namespace {

// Asked for the whole mesh before its first primitive is read, because an early primitive must be
// padded for an attribute that only a later one has.
bool AnyPrimitiveHas(const tinygltf::Mesh& mesh, const char* attribute)
{
    return std::any_of(mesh.primitives.begin(), mesh.primitives.end(),
                       [&](const tinygltf::Primitive& primitive) { return primitive.attributes.count(attribute) != 0; });
}

// Appends a primitive's attribute to the mesh's array when the mesh uses the
// attribute at all: the primitive's values, checked to match its vertex
// count, or zeros when only other primitives have it.
template <typename Value, typename Read>
void AppendAttribute(GltfContext& context, std::vector<Value>& target, bool meshHasIt,
                     const tinygltf::Primitive& primitive, const char* attribute, std::size_t vertexCount,
                     const std::string& owner, Read read)
{
    // The array stays empty when no primitive has the attribute, so an attribute array is either
    // empty or as long as the positions.
    if (!meshHasIt)
        return;
    const auto found = primitive.attributes.find(attribute);
    // With primitives of 4 and 6 vertices where only the second has normals, this adds 4 zeros,
    // and the 6 real normals then start at element 4, in line with their positions.
    if (found == primitive.attributes.end()) {
        context.Charge(vertexCount * sizeof(Value), std::string(attribute) + " of " + owner);
        target.resize(target.size() + vertexCount, Value(0));
        return;
    }
    const std::vector<Value> values = read(found->second, std::string(attribute) + " of " + owner);
    // A shorter or longer attribute would shift the values of every primitive appended after it.
    if (values.size() != vertexCount)
        context.Fail(std::string(attribute) + " of " + owner + " has " + std::to_string(values.size()) +
                     " elements for " + std::to_string(vertexCount) + " vertices");
    target.insert(target.end(), values.begin(), values.end());
}

// The primitive's triangles as indices into the mesh's arrays. The corner
// order is kept: mirroring Z and looking with the player's left-handed camera
// together leave the picture as glTF viewers show it, so a front face stays
// counter-clockwise on screen, which is the player's front.
std::vector<std::uint32_t> ReadTriangles(GltfContext& context, GltfAccessors& accessors,
                                         const tinygltf::Primitive& primitive, std::size_t vertexCount,
                                         std::size_t firstVertex, const std::string& owner)
{
    std::vector<std::uint32_t> indices;
    // A negative accessor index means the primitive has no indices and its vertices are drawn in
    // order.
    if (primitive.indices >= 0) {
        indices = accessors.ReadIndices(primitive.indices, "indices of " + owner);
        // Checked while the indices are still relative to the primitive. After the shift below, an
        // index that is too large could land on another primitive's vertex, or past the end of the
        // arrays.
        for (std::uint32_t index : indices)
            if (index >= vertexCount)
                context.Fail("indices of " + owner + " use vertex " + std::to_string(index) + " of only " +
                             std::to_string(vertexCount));
    } else {
        context.Charge(vertexCount * sizeof(std::uint32_t), "indices of " + owner);
        indices.resize(vertexCount);
        // 6 vertices give the indices 0 to 5, which are two triangles.
        for (std::size_t i = 0; i < vertexCount; ++i)
            indices[i] = static_cast<std::uint32_t>(i);
    }
    if (indices.size() % 3 != 0)
        context.Fail(owner + " has " + std::to_string(indices.size()) + " indices, which is not whole triangles");
    // If earlier primitives left 4 vertices in the mesh, index 2 of this one becomes 6. The sum
    // fits in 32 bits because ReadMesh has already limited firstVertex + vertexCount.
    for (std::uint32_t& index : indices)
        index += static_cast<std::uint32_t>(firstVertex);
    return indices;
}

ModelData::Mesh ReadMesh(GltfContext& context, GltfAccessors& accessors, const tinygltf::Mesh& gltfMesh,
                         std::size_t meshIndex)
{
    const bool hasNormals = AnyPrimitiveHas(gltfMesh, "NORMAL");
    const bool hasUvs = AnyPrimitiveHas(gltfMesh, "TEXCOORD_0");
    const bool hasJoints = AnyPrimitiveHas(gltfMesh, "JOINTS_0");
    const bool hasWeights = AnyPrimitiveHas(gltfMesh, "WEIGHTS_0");

    ModelData::Mesh mesh;
    mesh.name = gltfMesh.name;
    for (std::size_t p = 0; p < gltfMesh.primitives.size(); ++p) {
        const tinygltf::Primitive& primitive = gltfMesh.primitives[p];
        const std::string owner = "mesh " + std::to_string(meshIndex) + ", primitive " + std::to_string(p);
        // The check for whole triangles in ReadTriangles is only right for lists; strips and fans
        // share corners between triangles.
        if (primitive.mode != TINYGLTF_MODE_TRIANGLES)
            context.Fail(owner + " draws mode " + std::to_string(primitive.mode) +
                         "; only triangle lists (mode 4) are supported");
        context.CheckOptionalIndex(primitive.material, context.Gltf().materials.size(), "material", owner);
        // POSITION is required because it sets the vertex count that the other attributes and the
        // indices are checked against.
        const auto position = primitive.attributes.find("POSITION");
        if (position == primitive.attributes.end())
            context.Fail(owner + " has no POSITION attribute");

        const std::vector<glm::vec3> positions = accessors.ReadVec3(position->second, "POSITION of " + owner);
        // Taken before this primitive's positions are appended, so it is the index of its first
        // vertex in the merged arrays.
        const std::size_t firstVertex = mesh.positions.size();
        const std::size_t count = positions.size();
        // Written as a subtraction so that the sum cannot wrap. firstVertex never exceeds the
        // limit itself, because earlier primitives passed the same check.
        if (count > std::numeric_limits<std::uint32_t>::max() - firstVertex)
            context.Fail("mesh " + std::to_string(meshIndex) + " has more vertices than 32-bit indices reach");
        for (const glm::vec3& value : positions)
            mesh.positions.push_back(ToEngine(value));

        // Normals are directions and need the same mirror in Z as the positions, or lighting would
        // not match the surface.
        AppendAttribute(context, mesh.normals, hasNormals, primitive, "NORMAL", count, owner,
                        [&](int accessor, const std::string& usage) {
                            std::vector<glm::vec3> normals = accessors.ReadVec3(accessor, usage);
                            for (glm::vec3& normal : normals)
                                normal = ToEngine(normal);
                            return normals;
                        });
        // Texture coordinates, joints and weights do not depend on the handedness of space and are
        // appended as read.
        AppendAttribute(context, mesh.uvs, hasUvs, primitive, "TEXCOORD_0", count, owner,
                        [&](int accessor, const std::string& usage) {
                            return accessors.ReadVec2(accessor, Storage::FloatOrNormalized, usage);
                        });
        AppendAttribute(context, mesh.joints, hasJoints, primitive, "JOINTS_0", count, owner,
                        [&](int accessor, const std::string& usage) { return accessors.ReadJoints(accessor, usage); });
        AppendAttribute(context, mesh.weights, hasWeights, primitive, "WEIGHTS_0", count, owner,
                        [&](int accessor, const std::string& usage) {
                            return accessors.ReadVec4(accessor, Storage::FloatOrNormalized, usage);
                        });

        ModelData::Submesh submesh;
        submesh.indices = ReadTriangles(context, accessors, primitive, count, firstVertex, owner);
        // Stays -1 when the primitive names no material.
        submesh.material = primitive.material;
        mesh.submeshes.push_back(std::move(submesh));
    }
    return mesh;
}

} // namespace

std::vector<ModelData::Mesh> ReadMeshes(GltfContext& context, GltfAccessors& accessors)
{
    std::vector<ModelData::Mesh> meshes;
    const std::vector<tinygltf::Mesh>& gltfMeshes = context.Gltf().meshes;
    // Meshes keep their glTF order, so the mesh index stored in a node can be used on the result
    // unchanged.
    for (std::size_t i = 0; i < gltfMeshes.size(); ++i)
        meshes.push_back(ReadMesh(context, accessors, gltfMeshes[i], i));
    return meshes;
}

} // namespace Lumek::Gltf
