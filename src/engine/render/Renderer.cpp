/*
 * Hands out materials slot by slot, cloning a shared one into its slot when this renderer's own is
 * first asked for; a slot counts as own only while it and _instances hold the same pointer, so
 * putting in another shared material ends that by itself.
 */
#include "engine/render/Renderer.h"

#include "engine/scene/Transform.h"

namespace Lumek {

// _instances starts empty, so an instance the original made is merely shared here, and material()
// on the copy clones it again.
Renderer::Renderer(const Renderer& other) : Behaviour(other), sharedMaterials(other.sharedMaterials) {}

std::shared_ptr<Material> Renderer::sharedMaterial() const {
    return sharedMaterials.empty() ? nullptr : sharedMaterials.front();
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (sharedMaterials.empty()) {
        sharedMaterials.push_back(std::move(material));
    } else {
        sharedMaterials.front() = std::move(material);
    }
}

std::shared_ptr<Material> Renderer::material() { return sharedMaterials.empty() ? nullptr : OwnMaterial(0); }

std::vector<std::shared_ptr<Material>> Renderer::materials() {
    std::vector<std::shared_ptr<Material>> own;
    own.reserve(sharedMaterials.size());
    for (std::size_t i = 0; i < sharedMaterials.size(); ++i) own.push_back(OwnMaterial(i));
    return own;
}

bool Renderer::HasOwnMaterial(std::size_t index) const {
    return index < sharedMaterials.size() && index < _instances.size() && _instances[index] &&
           _instances[index] == sharedMaterials[index];
}

std::shared_ptr<Material> Renderer::OwnMaterial(std::size_t index) {
    std::shared_ptr<Material>& slot = sharedMaterials[index];
    if (!slot || HasOwnMaterial(index)) return slot;
    if (_instances.size() <= index) _instances.resize(index + 1);
    // Slot and _instances must get the same pointer, since HasOwnMaterial compares them.
    _instances[index] = slot = std::make_shared<Material>(*slot);
    return slot;
}

glm::mat4 Renderer::ModelMatrix() const { return GetTransform().LocalToWorldMatrix(); }

}  // namespace Lumek
