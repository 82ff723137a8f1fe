/*
 * Checks the camera's values, then has GLM build the matrix with its LH_NO variant, which fixes
 * handedness and depth range whatever GLM's configuration macros say.
 */
#include "engine/render/gl/Projection.h"

#include <glm/ext/matrix_clip_space.hpp>

#include <string>

#include "engine/render/gl/GlError.h"

namespace Lumek::Gl {

glm::mat4 PerspectiveLeftHanded(float fovYDegrees, float aspect, float nearPlane, float farPlane) {
    // Written so that NaN fails every test.
    if (!(fovYDegrees > 0.0f && fovYDegrees < 180.0f) || !(aspect > 0.0f) || !(nearPlane > 0.0f) ||
        !(farPlane > nearPlane)) {
        throw GlError("No perspective for field of view " + std::to_string(fovYDegrees) + ", aspect " +
                      std::to_string(aspect) + ", clip planes " + std::to_string(nearPlane) + " to " +
                      std::to_string(farPlane));
    }
    // GLM takes the vertical angle in radians: 60 degrees becomes about 1.047.
    return glm::perspectiveLH_NO(glm::radians(fovYDegrees), aspect, nearPlane, farPlane);
}

}  // namespace Lumek::Gl
