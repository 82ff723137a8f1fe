#pragma once
#include <string>

#include "engine/render/gl/GlTypes.h"

namespace Lumek::Gl {

// The uniform block binding point of the bone palette ("Bones").
constexpr unsigned BonesBinding = 0;

// One linked GLSL ES 3.00 program and the locations of the uniforms the
// device sets. A uniform the shader does not use has location -1, which GL
// ignores when set.
class GlProgram {
public:
    struct Uniforms {
        int model = -1;         // "_Model", mat4: object to world
        int view = -1;          // "_View", mat4: world to view
        int projection = -1;    // "_Projection", mat4: view to clip
        int normalToView = -1;  // "_NormalToView", mat3: object normals to view space
        int mainTex = -1;       // "_MainTex", sampler2D on unit 0
        int color = -1;         // "_Color", vec4
        int skinColor = -1;     // "_SkinColor", vec4
        int shadowColor = -1;   // "_ShadowColor", vec4
        int lightColor = -1;    // "_LightColor", vec4
    };

    // Compiles and links; throws GlError with the compiler's log, naming
    // `name`, when either stage or the link fails.
    GlProgram(const std::string& name, const std::string& vertexSource, const std::string& fragmentSource);
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    GlId Id() const { return _id; }
    const Uniforms& Locations() const { return _uniforms; }

private:
    GlId _id = 0;
    Uniforms _uniforms;
};

}  // namespace Lumek::Gl
