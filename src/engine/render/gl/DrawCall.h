#pragma once
#include <glm/glm.hpp>

#include <span>

#include "engine/render/gl/GlTypes.h"

namespace Lumek::Gl {

class GlMesh;
class GlShaderProgram;

// One submesh drawn with one shader. The default value of every field is the
// neutral one: identity matrices, white texture and colours.
struct DrawCall {
    const GlMesh* mesh = nullptr;
    int submesh = 0;
    const GlShaderProgram* program = nullptr;
    glm::mat4 model{1.0f};       // object to world (left-handed, Y up, +Z forward)
    glm::mat4 view{1.0f};        // world to view: the camera looks along its +Z
    glm::mat4 projection{1.0f};  // view to clip, e.g. PerspectiveLeftHanded
    // Each bone's matrix takes a bind-pose vertex to object space; empty
    // draws the static variant. At most MaxBones.
    std::span<const glm::mat4> bones;
    GlId texture = 0;  // _MainTex; 0 is a 1x1 white texture
    glm::vec4 color{1.0f};
    glm::vec4 skinColor{1.0f};
    glm::vec4 shadowColor{1.0f};
    glm::vec4 lightColor{1.0f};
};

}  // namespace Lumek::Gl
