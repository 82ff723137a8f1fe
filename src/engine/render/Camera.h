#pragma once
#include <glm/glm.hpp>

#include <memory>

#include "engine/render/CameraClearFlags.h"
#include "engine/render/Ray.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Component.h"

namespace Lumek {

// A perspective camera. It looks along its object's +Z with Y up (left-
// handed) and draws into its target texture, or the screen when it has
// none. Enabled cameras on active objects draw every frame, lowest depth
// first; Render() draws one at once.
class Camera final : public Behaviour {
public:
    // Makes sure the current player has a render system to draw it.
    Camera();

    float depth = 0.0f;
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    glm::vec4 backgroundColor{0.0f, 0.0f, 0.0f, 0.0f};  // transparent black
    float fieldOfView = 60.0f;                           // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    std::shared_ptr<RenderTexture> targetTexture;  // null: the screen

    // The target drawn into: the live target texture, else the screen's.
    RenderTexture& Target() const;
    int pixelWidth() const { return Target().width(); }
    int pixelHeight() const { return Target().height(); }
    float aspect() const;

    // Draws this camera now, whether or not it is enabled.
    void Render();

    // The ray from the near plane through a pixel position (x, y) of the
    // target, measured from its bottom-left corner with y upwards; z is not
    // used. The direction has unit length.
    Ray ScreenPointToRay(glm::vec3 position) const;

    // World to view: the inverse of the object's world position and rotation
    // (its scale is left out).
    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix() const;

    std::shared_ptr<Component> Clone() const override;

private:
    Camera(const Camera&) = default;
};

}  // namespace Lumek
