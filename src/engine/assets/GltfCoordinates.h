#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Lumek::Gltf {

// glTF (right-handed) to the player's coordinates (left-handed): a mirror in
// Z. Directions and points lose the sign of Z; a rotation about an axis
// becomes the opposite rotation about the mirrored axis.

inline glm::vec3 ToEngine(const glm::vec3& v)
{
    return {v.x, v.y, -v.z};
}

inline glm::quat ToEngine(const glm::quat& q)
{
    return {q.w, -q.x, -q.y, q.z};
}

// A rotation stored as (x, y, z, w), as in animation key values.
inline glm::vec4 RotationToEngine(const glm::vec4& q)
{
    return {-q.x, -q.y, q.z, q.w};
}

// S * M * S with S = diag(1, 1, -1, 1).
inline glm::mat4 ToEngine(const glm::mat4& m)
{
    glm::mat4 result = m;
    result[2] = -result[2];
    for (int column = 0; column < 4; ++column)
        result[column].z = -result[column].z;
    return result;
}

} // namespace Lumek::Gltf
