/*
 * Turns a camera's fields and its object's transform into what drawing and picking need. The
 * aspect ratio, and through it the projection and the rays, follows whichever target Target()
 * picks at the moment of the call. Drawing itself is left to the current render system.
 */
#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

#include "engine/core/Player.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/Projection.h"
#include "engine/scene/Transform.h"

namespace Lumek {

namespace {

void EnsureRenderSystem() {
    if (Player::HasCurrent()) RenderSystem::Of(Player::Current());
}

}  // namespace

Camera::Camera() { EnsureRenderSystem(); }

std::shared_ptr<Component> Camera::Clone() const {
    // The defaulted copy constructor does not run Camera(), so the render system is ensured here
    // too.
    EnsureRenderSystem();
    return std::shared_ptr<Camera>(new Camera(*this));
}

RenderTexture& Camera::Target() const {
    if (targetTexture && !targetTexture->IsDestroyed()) return *targetTexture;
    return RenderSystem::Current().ScreenTarget();
}

float Camera::aspect() const {
    const RenderTexture& target = Target();
    return static_cast<float>(target.width()) / static_cast<float>(target.height());
}

void Camera::Render() { RenderSystem::Current().RenderCamera(*this); }

Ray Camera::ScreenPointToRay(glm::vec3 position) const {
    const RenderTexture& target = Target();
    // Maps 0..width to -1..1: on a target 200 wide, x = 150 gives 0.5.
    const float ndcX = 2.0f * position.x / static_cast<float>(target.width()) - 1.0f;
    const float ndcY = 2.0f * position.y / static_cast<float>(target.height()) - 1.0f;
    const float halfHeight = std::tan(glm::radians(fieldOfView) * 0.5f);
    // At distance 1 the view reaches halfHeight up and down, about 0.577 for 60 degrees. Scaling
    // by nearClipPlane moves the point onto the near plane; since the camera is the origin of this
    // space, the same vector also gives the ray's direction.
    const glm::vec3 onNearPlane =
        glm::vec3(ndcX * halfHeight * aspect(), ndcY * halfHeight, 1.0f) * nearClipPlane;
    const Transform& transform = GetTransform();
    const glm::quat rotation = transform.rotation();
    return Ray{transform.position() + rotation * onNearPlane, glm::normalize(rotation * onNearPlane)};
}

glm::mat4 Camera::ViewMatrix() const {
    const Transform& transform = GetTransform();
    const glm::mat4 cameraToWorld =
        glm::translate(glm::mat4(1.0f), transform.position()) * glm::mat4_cast(transform.rotation());
    return glm::inverse(cameraToWorld);
}

glm::mat4 Camera::ProjectionMatrix() const {
    return Gl::PerspectiveLeftHanded(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

}  // namespace Lumek
