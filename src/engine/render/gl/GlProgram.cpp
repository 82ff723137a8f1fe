/*
 * Turns a vertex and a fragment source into one linked program, then looks up the uniform
 * locations and ties the bone block to its binding point. Compile hands back a shader object or
 * throws with InfoLog's text. When a stage or the link fails, the constructor deletes what it has
 * made before the error leaves it, since the destructor does not run for an object whose
 * constructor threw.
 */
#include "engine/render/gl/GlProgram.h"

#include <GLES3/gl3.h>

#include <vector>

#include "engine/render/gl/GlError.h"
#include "engine/render/gl/VertexAttribute.h"

namespace Lumek::Gl {

namespace {

std::string InfoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram) {
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    // The length counts the terminating null, so 1 is an empty log.
    if (length <= 1) return "no log";
    std::vector<char> log(static_cast<std::size_t>(length));
    if (isProgram) {
        glGetProgramInfoLog(object, length, nullptr, log.data());
    } else {
        glGetShaderInfoLog(object, length, nullptr, log.data());
    }
    return std::string(log.data());
}

GLuint Compile(const std::string& name, GLenum stage, const std::string& source) {
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        // The log belongs to the shader object, so it is copied out before the delete.
        std::string log = InfoLog(shader, false);
        glDeleteShader(shader);
        throw GlError("The " + std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader of \"" + name +
                      "\" does not compile: " + log);
    }
    return shader;
}

}  // namespace

GlProgram::GlProgram(const std::string& name, const std::string& vertexSource, const std::string& fragmentSource) {
    GLuint vertex = Compile(name, GL_VERTEX_SHADER, vertexSource);
    GLuint fragment = 0;
    try {
        fragment = Compile(name, GL_FRAGMENT_SHADER, fragmentSource);
    } catch (...) {
        glDeleteShader(vertex);
        throw;
    }
    _id = glCreateProgram();
    glAttachShader(_id, vertex);
    glAttachShader(_id, fragment);
    // Attribute locations take effect at the next link, so these calls must stay ahead of
    // glLinkProgram. Fixing them here gives every GlProgram the same numbering, which lets one
    // vertex array serve different programs. A name the stage does not declare, such as _Joints in
    // the static variant, does no harm.
    glBindAttribLocation(_id, PositionAttribute, "_Position");
    glBindAttribLocation(_id, NormalAttribute, "_Normal");
    glBindAttribLocation(_id, UvAttribute, "_Uv");
    glBindAttribLocation(_id, JointsAttribute, "_Joints");
    glBindAttribLocation(_id, WeightsAttribute, "_Weights");
    glLinkProgram(_id);
    // The program keeps what it needs; the stages can go now.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(_id, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        std::string log = InfoLog(_id, true);
        glDeleteProgram(_id);
        throw GlError("The shader \"" + name + "\" does not link: " + log);
    }

    _uniforms.model = glGetUniformLocation(_id, "_Model");
    _uniforms.view = glGetUniformLocation(_id, "_View");
    _uniforms.projection = glGetUniformLocation(_id, "_Projection");
    _uniforms.normalToView = glGetUniformLocation(_id, "_NormalToView");
    _uniforms.mainTex = glGetUniformLocation(_id, "_MainTex");
    _uniforms.color = glGetUniformLocation(_id, "_Color");
    _uniforms.skinColor = glGetUniformLocation(_id, "_SkinColor");
    _uniforms.shadowColor = glGetUniformLocation(_id, "_ShadowColor");
    _uniforms.lightColor = glGetUniformLocation(_id, "_LightColor");
    // Only the skinned vertex stage declares this block; for the static one the index is
    // GL_INVALID_INDEX and there is nothing to bind. GLSL ES 3.00 cannot state the binding in the
    // shader text, so it is set here.
    const GLuint bones = glGetUniformBlockIndex(_id, "Bones");
    if (bones != GL_INVALID_INDEX) glUniformBlockBinding(_id, bones, BonesBinding);
}

GlProgram::~GlProgram() { glDeleteProgram(_id); }

}  // namespace Lumek::Gl
