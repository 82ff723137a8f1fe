#pragma once
#include <glm/glm.hpp>

#include <array>
#include <memory>
#include <optional>

#include "engine/render/gl/DrawCall.h"
#include "engine/render/gl/GlTexture.h"
#include "engine/render/gl/GlTypes.h"
#include "engine/render/gl/GlVertexArrays.h"
#include "engine/render/gl/PixelRect.h"

namespace Lumek::Gl {

class GlContext;

// Clears and draws into the bound render target. Every draw sets all the
// state it depends on (depth test, culling, blending, program, texture,
// bones), so nothing one draw sets changes the next.
class GlDevice {
public:
    // Keeps the context alive; the context must be current whenever the
    // device is used. A device on a context that shares the objects of
    // another (`sharedMeshes`) draws meshes that context uploaded through
    // vertex arrays of its own.
    explicit GlDevice(std::shared_ptr<GlContext> context, bool sharedMeshes = false);
    ~GlDevice();
    GlDevice(const GlDevice&) = delete;
    GlDevice& operator=(const GlDevice&) = delete;

    // Clears the colour to `colour` (straight RGBA, 0..1) and/or the depth to
    // the far plane, over the whole bound target or the area it is limited to.
    void Clear(glm::vec4 colour, bool clearColour, bool clearDepth);
    // Clears and draws from now on touch only the pixels of `area` (GL's
    // coordinates, rows from the bottom); none limits them.
    void LimitTo(std::optional<PixelRect> area) { _area = area; }
    // Throws GlError for a call without mesh or program, a submesh outside
    // the mesh, more than MaxBones bones or a texture name that is not one.
    void Draw(const DrawCall& call);

    GlId WhiteTexture() const { return _white.Id(); }
    // Deletes the vertex arrays made over shared meshes; call it before any
    // of those meshes may go.
    void ForgetSharedMeshes();

private:
    void UploadBones(const DrawCall& call);
    void ApplyArea() const;

    std::shared_ptr<GlContext> _context;
    GlTexture _white;
    GlId _boneBuffer = 0;
    std::array<glm::mat4, MaxBones> _palette;
    std::unique_ptr<GlVertexArrays> _sharedMeshArrays;  // null unless sharedMeshes
    std::optional<PixelRect> _area;
};

}  // namespace Lumek::Gl
