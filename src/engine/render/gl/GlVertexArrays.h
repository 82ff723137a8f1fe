#pragma once
#include <unordered_map>

#include "engine/render/gl/GlTypes.h"

namespace Lumek::Gl {

class GlMesh;

// The vertex arrays one context made over meshes another context uploaded
// (vertex arrays are never shared between contexts). The meshes must outlive
// the entries: Clear before any of them goes.
class GlVertexArrays {
public:
    GlVertexArrays() = default;
    ~GlVertexArrays() { Clear(); }
    GlVertexArrays(const GlVertexArrays&) = delete;
    GlVertexArrays& operator=(const GlVertexArrays&) = delete;

    // The vertex array over `mesh` in the current context, made at first use.
    GlId For(const GlMesh& mesh);
    // Deletes every vertex array made (the context must be current).
    void Clear();

private:
    std::unordered_map<const GlMesh*, GlId> _arrays;
};

}  // namespace Lumek::Gl
