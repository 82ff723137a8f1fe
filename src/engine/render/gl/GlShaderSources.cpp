#include "engine/render/gl/GlShaderSources.h"

#include "engine/render/gl/GlTypes.h"

namespace Lumek::Gl {

namespace {

constexpr const char* Version = "#version 300 es\n";

// Positions and normals go to view space for lighting. Textures are kept
// bottom row first (as GL renders), so glTF-style v (0 at the top of the
// picture) is turned around here.
constexpr const char* VertexBody = R"(
precision highp float;
precision highp int;

in vec3 _Position;
in vec3 _Normal;
in vec2 _Uv;
#ifdef LUMEK_SKINNED
in uvec4 _Joints;
in vec4 _Weights;
layout(std140) uniform Bones {
    mat4 _Bones[LUMEK_MAX_BONES];
};
#endif

uniform mat4 _Model;
uniform mat4 _View;
uniform mat4 _Projection;
uniform mat3 _NormalToView;

out vec3 vViewPosition;
out vec3 vViewNormal;
out vec2 vUv;

void main() {
    vec4 position = vec4(_Position, 1.0);
    vec3 normal = _Normal;
#ifdef LUMEK_SKINNED
    mat4 skin = _Weights.x * _Bones[_Joints.x] + _Weights.y * _Bones[_Joints.y] +
                _Weights.z * _Bones[_Joints.z] + _Weights.w * _Bones[_Joints.w];
    position = skin * position;
    normal = mat3(skin) * normal;
#endif
    vec4 viewPosition = _View * (_Model * position);
    vViewPosition = viewPosition.xyz;
    vViewNormal = _NormalToView * normal;
    vUv = vec2(_Uv.x, 1.0 - _Uv.y);
    gl_Position = _Projection * viewPosition;
}
)";

constexpr const char* UnlitTextureBody = R"(
precision highp float;

uniform sampler2D _MainTex;
uniform vec4 _Color;

in vec3 vViewPosition;
in vec3 vViewNormal;
in vec2 vUv;
out vec4 fragColor;

void main() {
    fragColor = texture(_MainTex, vUv) * _Color;
}
)";

// The key light is fixed in view space, above and to the left on the
// camera's side, so a figure is lit the same from every camera. The band
// edge and the rim are narrow smoothsteps: hard toon edges without jaggies.
// The shadow and light colours tint the skin rather than replace it, so the
// palette's near-black shadows of light skins read as shading, not as holes.
constexpr const char* UnlitSkinBody = R"(
precision highp float;

uniform sampler2D _MainTex;
uniform vec4 _SkinColor;
uniform vec4 _ShadowColor;
uniform vec4 _LightColor;

in vec3 vViewPosition;
in vec3 vViewNormal;
in vec2 vUv;
out vec4 fragColor;

const vec3 KeyLight = vec3(-0.5, 0.6, -0.6);
const float ShadowStrength = 0.4;
const float RimStrength = 0.5;

void main() {
    vec3 normal = normalize(vViewNormal);
    vec3 toEye = normalize(-vViewPosition);
    float lit = smoothstep(0.15, 0.25, dot(normal, normalize(KeyLight)));
    vec3 shadow = mix(_SkinColor.rgb, _ShadowColor.rgb, ShadowStrength);
    vec3 ramp = mix(shadow, _SkinColor.rgb, lit);
    float rim = smoothstep(0.45, 0.6, 1.0 - max(dot(normal, toEye), 0.0));
    vec3 shade = mix(ramp, _LightColor.rgb, rim * RimStrength);
    vec4 picture = texture(_MainTex, vUv);
    fragColor = vec4(shade * picture.rgb, picture.a);
}
)";

}  // namespace

std::string VertexShaderSource(bool skinned) {
    std::string source = Version;
    if (skinned) source += "#define LUMEK_SKINNED 1\n#define LUMEK_MAX_BONES " + std::to_string(MaxBones) + "\n";
    return source + VertexBody;
}

std::string UnlitTextureFragmentSource() { return std::string(Version) + UnlitTextureBody; }

std::string UnlitSkinFragmentSource() { return std::string(Version) + UnlitSkinBody; }

}  // namespace Lumek::Gl
