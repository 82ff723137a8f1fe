#pragma once
#include <glm/glm.hpp>

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "engine/render/Material.h"
#include "engine/scene/Component.h"

namespace Lumek {

class Mesh;

// Draws a mesh with one material per submesh. Materials are shared between
// renderers (sharedMaterials) until a renderer's own instance is asked for
// (material(), materials()): the first access copies the shared material
// into the slot, and later accesses return that same copy.
class Renderer : public Behaviour {
public:
    std::vector<std::shared_ptr<Material>> sharedMaterials;

    // The first shared material, or null.
    std::shared_ptr<Material> sharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> material);
    // This renderer's own instance of its first material (null when it has none).
    std::shared_ptr<Material> material();
    // Own instances of every material slot.
    std::vector<std::shared_ptr<Material>> materials();
    // Whether slot `index` holds an instance this renderer made.
    bool HasOwnMaterial(std::size_t index) const;

    // What the render system draws: the mesh (null: nothing), the matrix
    // from mesh to world, and the bone palette (empty: not skinned).
    virtual Mesh* DrawnMesh() const = 0;
    virtual glm::mat4 ModelMatrix() const;
    virtual std::span<const glm::mat4> BonePalette() { return {}; }

protected:
    Renderer() = default;
    // A copy shares the original's shared materials; instances stay with the original.
    Renderer(const Renderer& other);

private:
    std::shared_ptr<Material> OwnMaterial(std::size_t index);

    std::vector<std::shared_ptr<Material>> _instances;  // per slot, what this renderer made
};

}  // namespace Lumek
