#pragma once
#include <glm/glm.hpp>

#include <memory>
#include <span>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneObject.h"

namespace Lumek {

// Draws its mesh skinned on the GPU: palette[i] = world matrix of bones[i]
// times the mesh's bindposes[i], so vertices come out in world space. An
// empty or destroyed bone entry, and a joint past the bones, use the
// identity. Without bones or bind poses the mesh is drawn unskinned with the
// object's world matrix.
class SkinnedMeshRenderer final : public Renderer {
public:
    SkinnedMeshRenderer() = default;

    std::shared_ptr<Mesh> sharedMesh;
    std::vector<Ref<SceneObject>> bones;
    Ref<SceneObject> rootBone;
    // False: the palette is computed once per engine frame, so every render
    // of that frame shows the same pose. True: at every render, so renders
    // within one frame can show different poses.
    bool forceMatrixRecalculationPerRender = false;

    Mesh* DrawnMesh() const override { return sharedMesh.get(); }
    glm::mat4 ModelMatrix() const override;
    std::span<const glm::mat4> BonePalette() override;

    // A copy shares the mesh and the shared materials; RemapReferences then
    // points its bones and root bone at the copies of the template's objects.
    std::shared_ptr<Component> Clone() const override;
    void RemapReferences(const CloneMap& map) override;

private:
    SkinnedMeshRenderer(const SkinnedMeshRenderer& other);
    std::size_t PaletteSize() const;

    std::vector<glm::mat4> _palette;
    int _paletteFrame = -1;  // the engine frame the palette was computed in
};

}  // namespace Lumek
