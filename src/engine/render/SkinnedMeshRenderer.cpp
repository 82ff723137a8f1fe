/*
 * Builds the bone matrices for a skinned mesh and keeps them in _palette until the engine frame or
 * the palette size changes, or at once recomputes them when forced. ModelMatrix and BonePalette
 * both go by PaletteSize, so they agree on whether the mesh is skinned. Cloning copies the bone
 * references as they are, and RemapReferences must follow to point them at the cloned objects.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include <algorithm>

#include "engine/core/Player.h"
#include "engine/render/gl/GlTypes.h"
#include "engine/scene/Transform.h"

namespace Lumek {

namespace {

// A target outside the map, such as a bone that was not cloned along, keeps its reference.
Ref<SceneObject> Remapped(const Ref<SceneObject>& reference, const CloneMap& map) {
    const SceneObject* target = reference.Get();
    if (!target) return reference;
    auto found = map.find(target);
    return found != map.end() ? Ref<SceneObject>(found->second) : reference;
}

}  // namespace

// The palette is not copied, so the clone computes its own from its own bones.
SkinnedMeshRenderer::SkinnedMeshRenderer(const SkinnedMeshRenderer& other)
    : Renderer(other),
      sharedMesh(other.sharedMesh),
      bones(other.bones),
      rootBone(other.rootBone),
      forceMatrixRecalculationPerRender(other.forceMatrixRecalculationPerRender) {}

std::shared_ptr<Component> SkinnedMeshRenderer::Clone() const {
    return std::shared_ptr<SkinnedMeshRenderer>(new SkinnedMeshRenderer(*this));
}

void SkinnedMeshRenderer::RemapReferences(const CloneMap& map) {
    for (Ref<SceneObject>& bone : bones) bone = Remapped(bone, map);
    rootBone = Remapped(rootBone, map);
}

// With 3 bones and 5 bind poses the size is 5, and entries 3 and 4 stay identity; MaxBones caps
// the result.
std::size_t SkinnedMeshRenderer::PaletteSize() const {
    const std::size_t bindposes = sharedMesh ? sharedMesh->bindposes.size() : 0;
    return std::min(std::max(bones.size(), bindposes), static_cast<std::size_t>(Gl::MaxBones));
}

glm::mat4 SkinnedMeshRenderer::ModelMatrix() const {
    // The palette already takes vertices to world space, so the object's matrix would be applied
    // twice.
    return PaletteSize() > 0 ? glm::mat4(1.0f) : Renderer::ModelMatrix();
}

std::span<const glm::mat4> SkinnedMeshRenderer::BonePalette() {
    const int frame = Player::Current().frameCount;
    if (forceMatrixRecalculationPerRender || frame != _paletteFrame || _palette.size() != PaletteSize()) {
        const std::size_t size = PaletteSize();
        static const std::vector<glm::mat4> none;
        const std::vector<glm::mat4>& bindposes = sharedMesh ? sharedMesh->bindposes : none;
        _palette.assign(size, glm::mat4(1.0f));
        for (std::size_t i = 0; i < size && i < bones.size(); ++i) {
            const SceneObject* bone = bones[i].Get();
            if (!bone) continue;
            const glm::mat4 bindpose = i < bindposes.size() ? bindposes[i] : glm::mat4(1.0f);
            _palette[i] = bone->GetTransform().LocalToWorldMatrix() * bindpose;
        }
        _paletteFrame = frame;
    }
    // The span views _palette, so a later recomputation may invalidate it.
    return _palette;
}

}  // namespace Lumek
