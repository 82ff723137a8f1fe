#pragma once
#include <string>

#include "engine/render/gl/GlProgram.h"

namespace Lumek::Gl {

// A named shader in its two variants: static, and skinned on the GPU from a
// bone palette. Both share the shader's fragment stage.
class GlShaderProgram {
public:
    // Compiles both variants; throws GlError when either fails.
    GlShaderProgram(std::string name, const std::string& fragmentSource);

    const std::string& Name() const { return _name; }
    const GlProgram& Variant(bool skinned) const { return skinned ? _skinned : _static; }

private:
    std::string _name;
    GlProgram _static;
    GlProgram _skinned;
};

}  // namespace Lumek::Gl
