#pragma once
#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineObject.h"
#include "engine/render/BoneWeight.h"
#include "engine/render/Bounds.h"
#include "engine/render/GpuSlot.h"

namespace Lumek {

namespace Gl {
class GlMesh;
}

// Vertices and triangles. Every per-vertex list other than `vertices` may be
// empty (absent) or has one entry per vertex. Triangles wind counter-
// clockwise as seen from their front. `uv` is glTF-style: v = 0 at the top
// of the picture. The GPU copy is made when first drawn; a change to any
// list is noticed at the next draw, which uploads the mesh again.
class Mesh final : public EngineObject {
public:
    explicit Mesh(std::string name = {});
    ~Mesh() override;

    std::vector<glm::vec3> vertices;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uv;
    std::vector<BoneWeight> boneWeights;
    // Per bone: mesh space to the bone's space in the pose the mesh was bound in.
    std::vector<glm::mat4> bindposes;
    // Each submesh: triangles as three vertex indices each.
    std::vector<std::vector<std::uint32_t>> submeshes;
    Bounds bounds;

    int subMeshCount() const { return static_cast<int>(submeshes.size()); }
    // Smooth normals: each vertex gets the area-weighted mean of the faces
    // around it; a vertex on no face gets (0, 0, -1), facing a camera that
    // looks along +Z. Throws ArgumentException for an index past the vertices.
    void RecalculateNormals();
    // The box around every vertex; (0, 0, 0) to (0, 0, 0) without vertices.
    void RecalculateBounds();

    // The GPU copy on `device`, uploaded again when the lists changed. Null
    // when they do not make a mesh the device can draw; that failure is
    // logged once for each new content.
    const Gl::GlMesh* GpuMesh(RenderDevice& device);
    // The GPU copy on `device` when one was made and the lists have not
    // changed since; null otherwise. Makes nothing, so a thread drawing on a
    // context that shares the device's objects can call it.
    const Gl::GlMesh* MadeGpuMesh(const RenderDevice& device) const;
    // The box around the vertices that the GPU copy was made from (for
    // culling: it never lags behind what is drawn, whatever `bounds` says).
    const Bounds& UploadedBounds() const;
    // Whether every vertex of the GPU copy, drawn with a bone palette of
    // `paletteSize` matrices (0: none), is placed by a blend of them with
    // weights that are not negative and not all 0, over joints the palette
    // has: then it lies inside the hull of the placed UploadedBounds.
    bool UploadedBlendsStayInside(std::size_t paletteSize) const;

protected:
    void OnDestroyObject() override;

private:
    struct Uploaded;
    bool ChangedSinceUpload() const;

    std::unique_ptr<Uploaded> _uploaded;  // what the GPU copy was made from
    bool _rejected = false;               // the uploaded content was refused
    GpuSlot<Gl::GlMesh> _gpu;
};

}  // namespace Lumek
