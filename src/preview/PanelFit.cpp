/*
 * Turns two screen corners into world points on the camera's rays and rewrites the panel's mesh to
 * span them.
 */
#include "preview/PanelFit.h"

#include "engine/core/Exceptions.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"

namespace LumekAvatar {

void PanelFit::Fit(const Lumek::Camera& camera, glm::vec2 lowerLeft, glm::vec2 upperRight, Lumek::SceneObject& panel,
                   float planeDistance) {
    const Lumek::Ray rayA = camera.ScreenPointToRay(glm::vec3(lowerLeft, 0.0f));
    const Lumek::Ray rayB = camera.ScreenPointToRay(glm::vec3(upperRight, 0.0f));
    const glm::vec3 position = panel.GetTransform().position();
    const glm::vec3 v1 = rayA.origin + rayA.direction * planeDistance - position;
    const glm::vec3 v2 = rayB.origin + rayB.direction * planeDistance - position;

    auto* renderer = panel.GetComponent<Lumek::MeshRenderer>();
    if (!renderer || !renderer->sharedMesh || renderer->sharedMesh->IsDestroyed())
        throw Lumek::NullReferenceException("The panel " + panel.Name() + " has no mesh renderer with a mesh");
    // The shared mesh is edited in place, so any other renderer using it changes shape too.
    Lumek::Mesh& mesh = *renderer->sharedMesh;
    // Corners (-1, -1, 10) and (1, 1, 10) add (1, -1, 10) and (-1, 1, 10).
    mesh.vertices = {v1, v2, {v2.x, v1.y, v2.z}, {v1.x, v2.y, v2.z}};
    // Normals and bounds derive from the vertices, so they are recalculated after these change.
    mesh.RecalculateNormals();
    mesh.RecalculateBounds();
}

}  // namespace LumekAvatar
