#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/type_precision.hpp>

namespace Lumek {

// The four bones a vertex follows and how much of each: the vertex is placed
// by weights.x * palette[joints.x] + ... + weights.w * palette[joints.w].
struct BoneWeight {
    glm::u16vec4 joints{0};
    glm::vec4 weights{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace Lumek
