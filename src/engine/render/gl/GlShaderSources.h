#pragma once
#include <string>

namespace Lumek::Gl {

// The GLSL ES 3.00 text of the built-in shaders. Every shader shares one
// vertex stage; its skinned variant is the same text compiled with
// LUMEK_SKINNED defined.
std::string VertexShaderSource(bool skinned);
// colour = texture(_MainTex, uv) * _Color
std::string UnlitTextureFragmentSource();
// The toon skin: a two-band ramp from _ShadowColor to _SkinColor by a fixed
// key light, a rim of _LightColor at grazing view angles, times _MainTex.
std::string UnlitSkinFragmentSource();

}  // namespace Lumek::Gl
