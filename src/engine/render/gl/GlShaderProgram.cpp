/*
 * Builds a shader's static and skinned programs around one fragment source.
 */
#include "engine/render/gl/GlShaderProgram.h"

#include "engine/render/gl/GlShaderSources.h"

namespace Lumek::Gl {

// _name is initialised first, because both programs' names are made from it.
GlShaderProgram::GlShaderProgram(std::string name, const std::string& fragmentSource)
    : _name(std::move(name)),
      _static(_name, VertexShaderSource(false), fragmentSource),
      _skinned(_name + " (skinned)", VertexShaderSource(true), fragmentSource) {}

}  // namespace Lumek::Gl
