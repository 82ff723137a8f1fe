/*
 * Looks up a context's vertex array by the mesh's address, building it on a miss; a new mesh at a
 * freed one's address would match the old entry.
 */
#include "engine/render/gl/GlVertexArrays.h"

#include <GLES3/gl3.h>

#include "engine/render/gl/GlMesh.h"

namespace Lumek::Gl {

GlId GlVertexArrays::For(const GlMesh& mesh) {
    auto found = _arrays.find(&mesh);
    if (found != _arrays.end()) return found->second;
    const GlId made = mesh.MakeVertexArray();
    _arrays.emplace(&mesh, made);
    return made;
}

void GlVertexArrays::Clear() {
    for (const auto& [mesh, array] : _arrays) glDeleteVertexArrays(1, &array);
    _arrays.clear();
}

}  // namespace Lumek::Gl
