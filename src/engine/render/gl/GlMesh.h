#pragma once
#include <cstddef>
#include <vector>

#include "engine/render/gl/GlTypes.h"
#include "engine/render/gl/MeshData.h"

namespace Lumek::Gl {

// A mesh in GL buffers: one vertex array over one vertex buffer (each
// attribute in its own block) and one index buffer per submesh. Attributes
// the data lacks read as constants: normal (0, 0, -1), facing a camera that
// looks along +Z; uv (0, 0); joints 0 with weights (1, 0, 0, 0), so a skinned
// draw of an unskinned mesh follows bone 0.
class GlMesh {
public:
    // Throws GlError when the lists disagree in length, an index is outside
    // the vertices, a submesh is not whole triangles or a joint is not below
    // MaxBones.
    explicit GlMesh(const MeshData& data);
    ~GlMesh();
    GlMesh(const GlMesh&) = delete;
    GlMesh& operator=(const GlMesh&) = delete;

    int VertexCount() const { return _vertexCount; }
    int SubmeshCount() const { return static_cast<int>(_submeshes.size()); }
    bool HasNormals() const { return _hasNormals; }
    bool HasUvs() const { return _hasUvs; }
    bool HasSkin() const { return _hasSkin; }

    // Draws the triangles of submesh `index` with whatever program and
    // target are current. Throws GlError for an index outside the submeshes.
    void DrawSubmesh(int index) const;
    // The same through `vertexArray`, one made by MakeVertexArray in the
    // current context: vertex arrays are not shared between contexts.
    void DrawSubmesh(int index, GlId vertexArray) const;
    // A vertex array over this mesh's buffers in the current context, which
    // must share objects with the one that uploaded the mesh. The caller
    // deletes it, before the mesh goes.
    GlId MakeVertexArray() const;

private:
    struct Submesh {
        GlId indexBuffer = 0;
        int indexCount = 0;
    };
    // Where one attribute's block starts in the vertex buffer.
    struct Block {
        unsigned attribute = 0;
        int components = 0;
        bool integer = false;
        std::size_t offset = 0;
    };

    // Points the bound vertex array's attributes at the blocks of the bound
    // vertex buffer.
    void PointAttributes() const;

    void Upload(const MeshData& data);
    void Release();

    int _vertexCount = 0;
    bool _hasNormals = false;
    bool _hasUvs = false;
    bool _hasSkin = false;
    GlId _vertexArray = 0;
    GlId _vertexBuffer = 0;
    std::vector<Submesh> _submeshes;
    std::vector<Block> _blocks;
};

}  // namespace Lumek::Gl
