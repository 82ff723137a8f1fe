#pragma once
#include <glm/glm.hpp>

namespace Lumek::Gl {

// The projection of a camera looking along its +Z with Y up and X to the
// right (left-handed view space). View-space depth `nearPlane` maps to clip
// depth -1 and `farPlane` to +1; +X lands on the right of the picture and +Y
// at the top. Throws GlError unless 0 < fovYDegrees < 180, aspect > 0 and
// 0 < nearPlane < farPlane.
glm::mat4 PerspectiveLeftHanded(float fovYDegrees, float aspect, float nearPlane, float farPlane);

}  // namespace Lumek::Gl
