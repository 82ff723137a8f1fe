#pragma once
#include <glm/glm.hpp>

namespace Lumek {
class Camera;
class SceneObject;
}  // namespace Lumek

namespace LumekAvatar {

// Places the corners of a four-vertex panel so that, seen through a camera,
// the panel covers the screen rectangle from `lowerLeft` to `upperRight`
// (pixels, origin bottom-left, y up).
//
// Each corner lies `planeDistance` along the camera's ray through its screen
// point. The corners are written as offsets from the panel's world position,
// so the panel must sit in the scene unrotated and at unit scale. Vertex
// order: bottom-left, top-right, bottom-right, top-left; the two mixed
// corners take their depth from the top-right one.
class PanelFit {
public:
    // Throws NullReferenceException when the panel has no mesh renderer with
    // a mesh.
    static void Fit(const Lumek::Camera& camera, glm::vec2 lowerLeft, glm::vec2 upperRight, Lumek::SceneObject& panel,
                    float planeDistance);
};

}  // namespace LumekAvatar
