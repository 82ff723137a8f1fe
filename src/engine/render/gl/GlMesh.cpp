/*
 * Checks mesh data, copies it into GL buffers and draws it one submesh at a time. All vertex lists
 * share one buffer, one block after another, and each submesh has an index buffer of its own. The
 * noted blocks let PointAttributes describe the same layout again for a further vertex array,
 * which MakeVertexArray uses for contexts that share the buffers. Validation runs before the first
 * GL call, so rejected data creates no GL objects. The context has to be current for construction,
 * drawing and destruction.
 */
#include "engine/render/gl/GlMesh.h"

#include <GLES3/gl3.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/render/gl/GlCheck.h"
#include "engine/render/gl/GlError.h"
#include "engine/render/gl/VertexAttribute.h"

namespace Lumek::Gl {

namespace {

template <class T>
void CheckLength(const std::vector<T>& list, std::size_t vertexCount, const char* name) {
    if (!list.empty() && list.size() != vertexCount) {
        throw GlError("A mesh has " + std::to_string(vertexCount) + " positions but " + std::to_string(list.size()) +
                      " " + name + "; each per-vertex list must be empty or match the positions");
    }
}

void Validate(const MeshData& data) {
    const std::size_t vertexCount = data.positions.size();
    // The count is kept as an int in _vertexCount, so a larger one would not fit.
    if (vertexCount > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw GlError("A mesh has more vertices than GL can draw");
    }
    CheckLength(data.normals, vertexCount, "normals");
    CheckLength(data.uvs, vertexCount, "uvs");
    CheckLength(data.joints, vertexCount, "joints");
    CheckLength(data.weights, vertexCount, "weights");
    // The constructor derives _hasSkin from the joints alone, so the two lists must come together.
    if (data.joints.empty() != data.weights.empty()) {
        throw GlError("A mesh has joints without weights or weights without joints");
    }
    for (std::size_t v = 0; v < data.joints.size(); ++v) {
        for (int k = 0; k < 4; ++k) {
            // Joints index a palette of MaxBones matrices. All four are checked, even those whose
            // weight is zero.
            if (data.joints[v][k] >= MaxBones) {
                throw GlError("Vertex " + std::to_string(v) + " of a mesh is bound to joint " +
                              std::to_string(data.joints[v][k]) + "; joints must be below " + std::to_string(MaxBones));
            }
        }
    }
    for (std::size_t s = 0; s < data.submeshIndices.size(); ++s) {
        const std::vector<std::uint32_t>& indices = data.submeshIndices[s];
        // An empty submesh passes, as 0 is a multiple of 3, and draws nothing. The upper limit
        // keeps the count within the int that glDrawElements takes.
        if (indices.size() % 3 != 0 || indices.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
            throw GlError("Submesh " + std::to_string(s) + " of a mesh has " + std::to_string(indices.size()) +
                          " indices, not whole triangles");
        }
        for (std::uint32_t index : indices) {
            // With 4 vertices, index 3 passes and 4 throws. A mesh without positions accepts no
            // index at all.
            if (index >= vertexCount) {
                throw GlError("Submesh " + std::to_string(s) + " of a mesh uses vertex " + std::to_string(index) +
                              " of " + std::to_string(vertexCount));
            }
        }
    }
}

template <class T>
std::size_t Bytes(const std::vector<T>& list) {
    return list.size() * sizeof(T);
}

}  // namespace

GlMesh::GlMesh(const MeshData& data) {
    Validate(data);
    _vertexCount = static_cast<int>(data.positions.size());
    _hasNormals = !data.normals.empty();
    _hasUvs = !data.uvs.empty();
    _hasSkin = !data.joints.empty();
    try {
        Upload(data);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so what Upload has
        // made so far is deleted here.
        Release();
        throw;
    }
}

GlMesh::~GlMesh() { Release(); }

// The caller must have bound both the vertex array to fill and _vertexBuffer as GL_ARRAY_BUFFER,
// because each pointer call records the array buffer bound at that moment.
void GlMesh::PointAttributes() const {
    for (const Block& block : _blocks) {
        // With a buffer bound, GL takes this pointer as a byte offset into it.
        const void* start = reinterpret_cast<const void*>(block.offset);
        if (block.integer) {
            glVertexAttribIPointer(block.attribute, block.components, GL_UNSIGNED_SHORT, 0, start);
        } else {
            glVertexAttribPointer(block.attribute, block.components, GL_FLOAT, GL_FALSE, 0, start);
        }
        glEnableVertexAttribArray(block.attribute);
    }
}

void GlMesh::Upload(const MeshData& data) {
    glGenVertexArrays(1, &_vertexArray);
    glBindVertexArray(_vertexArray);
    glGenBuffers(1, &_vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    const std::size_t total =
        Bytes(data.positions) + Bytes(data.normals) + Bytes(data.uvs) + Bytes(data.joints) + Bytes(data.weights);
    // Only reserves the store; place fills it. For 4 vertices with 12-byte positions, 12-byte
    // normals and 8-byte uvs, the normals start at 48, the uvs at 96 and the total is 128. Without
    // normals the uvs move up to 48.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(total), nullptr, GL_STATIC_DRAW);
    std::size_t offset = 0;
    // Copies a list into the vertex buffer at `offset` and notes its block;
    // an empty list leaves the attribute off.
    const auto place = [&]<class T>(const std::vector<T>& list, VertexAttribute attribute, int components,
                                    bool integer) {
        if (list.empty()) return;
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(Bytes(list)),
                        list.data());
        _blocks.push_back({attribute, components, integer, offset});
        offset += Bytes(list);
    };
    place(data.positions, PositionAttribute, 3, false);
    place(data.normals, NormalAttribute, 3, false);
    place(data.uvs, UvAttribute, 2, false);
    place(data.joints, JointsAttribute, 4, true);
    place(data.weights, WeightsAttribute, 4, false);
    PointAttributes();

    // The index buffers are filled while this mesh's vertex array is bound,
    // so no other mesh's element binding is touched.
    _submeshes.reserve(data.submeshIndices.size());
    for (const std::vector<std::uint32_t>& indices : data.submeshIndices) {
        Submesh& submesh = _submeshes.emplace_back();
        glGenBuffers(1, &submesh.indexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, submesh.indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(Bytes(indices)), indices.data(), GL_STATIC_DRAW);
        submesh.indexCount = static_cast<int>(indices.size());
    }
    glBindVertexArray(0);
    // An error thrown here reaches the constructor's catch, which releases the buffers and the
    // vertex array.
    ThrowOnGlError("Uploading a mesh");
}

// GL ignores the name 0 in these deletes, so this also works when Upload stopped partway.
void GlMesh::Release() {
    for (Submesh& submesh : _submeshes) glDeleteBuffers(1, &submesh.indexBuffer);
    glDeleteBuffers(1, &_vertexBuffer);
    glDeleteVertexArrays(1, &_vertexArray);
}

void GlMesh::DrawSubmesh(int index) const { DrawSubmesh(index, _vertexArray); }

// Buffers can be shared between contexts but vertex arrays cannot, so a sharing context needs its
// own. The caller has to delete the returned name. No index buffer is attached, as DrawSubmesh
// binds one at each draw.
GlId GlMesh::MakeVertexArray() const {
    GlId vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    PointAttributes();
    glBindVertexArray(0);
    ThrowOnGlError("Making a vertex array over a shared mesh");
    return vertexArray;
}

void GlMesh::DrawSubmesh(int index, GlId vertexArray) const {
    if (index < 0 || index >= SubmeshCount()) {
        throw GlError("Submesh " + std::to_string(index) + " asked of a mesh with " + std::to_string(SubmeshCount()) +
                      " submeshes");
    }
    glBindVertexArray(vertexArray);
    // Constant attribute values belong to the context, not the vertex array:
    // set them at every draw so one mesh's constants never reach another's.
    if (!_hasNormals) glVertexAttrib4f(NormalAttribute, 0.0f, 0.0f, -1.0f, 0.0f);
    if (!_hasUvs) glVertexAttrib4f(UvAttribute, 0.0f, 0.0f, 0.0f, 0.0f);
    if (!_hasSkin) {
        // Without skin data, each vertex follows joint 0 with full weight, so a skinned shader
        // moves the mesh rigidly with that bone.
        glVertexAttribI4ui(JointsAttribute, 0, 0, 0, 0);
        glVertexAttrib4f(WeightsAttribute, 1.0f, 0.0f, 0.0f, 0.0f);
    }
    const Submesh& submesh = _submeshes[static_cast<std::size_t>(index)];
    // The element buffer binding belongs to the vertex array, and all submeshes share one, so it
    // is set anew for each draw and only after the vertex array is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, submesh.indexBuffer);
    glDrawElements(GL_TRIANGLES, submesh.indexCount, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
}

}  // namespace Lumek::Gl
