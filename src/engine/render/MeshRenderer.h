#pragma once
#include <memory>

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace Lumek {

// Draws its mesh with its object's world matrix.
class MeshRenderer final : public Renderer {
public:
    MeshRenderer() = default;

    std::shared_ptr<Mesh> sharedMesh;

    Mesh* DrawnMesh() const override { return sharedMesh.get(); }
    // A copy shares the mesh and the shared materials.
    std::shared_ptr<Component> Clone() const override;

private:
    MeshRenderer(const MeshRenderer&) = default;
};

}  // namespace Lumek
