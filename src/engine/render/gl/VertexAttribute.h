#pragma once

namespace Lumek::Gl {

// Attribute locations shared by meshes and shader programs. Programs bind
// these locations to the attribute names before linking.
enum VertexAttribute : unsigned {
    PositionAttribute = 0,  // "_Position", vec3
    NormalAttribute = 1,    // "_Normal", vec3
    UvAttribute = 2,        // "_Uv", vec2
    JointsAttribute = 3,    // "_Joints", uvec4 (skinned programs only)
    WeightsAttribute = 4,   // "_Weights", vec4 (skinned programs only)
};

}  // namespace Lumek::Gl
