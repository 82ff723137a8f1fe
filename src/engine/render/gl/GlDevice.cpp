#include "engine/render/gl/GlDevice.h"

#include <GLES3/gl3.h>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/render/gl/GlCheck.h"
#include "engine/render/gl/GlError.h"
#include "engine/render/gl/GlMesh.h"
#include "engine/render/gl/GlProgram.h"
#include "engine/render/gl/GlShaderProgram.h"

namespace Lumek::Gl {

namespace {

constexpr std::uint8_t White[4] = {255, 255, 255, 255};

// The fixed-function state of every draw: depth test, back faces culled with
// counter-clockwise fronts (as seen in the picture), straight alpha blending
// whose alpha accumulates coverage, so opaque geometry over a transparent
// clear is opaque.
void ApplyDrawState() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_DITHER);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    glDisable(GL_RASTERIZER_DISCARD);
}

void SetColor(int location, glm::vec4 value) { glUniform4fv(location, 1, glm::value_ptr(value)); }

}  // namespace

GlDevice::GlDevice(std::shared_ptr<GlContext> context, bool sharedMeshes)
    : _context(std::move(context)),
      _white(1, 1, White),
      _sharedMeshArrays(sharedMeshes ? std::make_unique<GlVertexArrays>() : nullptr) {
    glGenBuffers(1, &_boneBuffer);
    glBindBuffer(GL_UNIFORM_BUFFER, _boneBuffer);
    glBufferData(GL_UNIFORM_BUFFER, sizeof _palette, nullptr, GL_STREAM_DRAW);
    ThrowOnGlError("Creating the bone palette buffer");
}

GlDevice::~GlDevice() { glDeleteBuffers(1, &_boneBuffer); }

void GlDevice::ForgetSharedMeshes() {
    if (_sharedMeshArrays) _sharedMeshArrays->Clear();
}

void GlDevice::ApplyArea() const {
    if (!_area) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(_area->x, _area->y, std::max(0, _area->width), std::max(0, _area->height));
}

void GlDevice::Clear(glm::vec4 colour, bool clearColour, bool clearDepth) {
    GLbitfield mask = (clearColour ? GL_COLOR_BUFFER_BIT : 0u) | (clearDepth ? GL_DEPTH_BUFFER_BIT : 0u);
    if (mask == 0) return;
    ApplyArea();
    glDisable(GL_DITHER);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(colour.r, colour.g, colour.b, colour.a);
    glClearDepthf(1.0f);
    glClear(mask);
}

void GlDevice::Draw(const DrawCall& call) {
    if (call.mesh == nullptr) throw GlError("A draw call has no mesh");
    if (call.program == nullptr) throw GlError("A draw call has no shader program");
    if (call.bones.size() > static_cast<std::size_t>(MaxBones)) {
        throw GlError("A draw call has " + std::to_string(call.bones.size()) + " bones; at most " +
                      std::to_string(MaxBones) + " are drawn");
    }
    if (call.submesh < 0 || call.submesh >= call.mesh->SubmeshCount()) {
        throw GlError("A draw call asks for submesh " + std::to_string(call.submesh) + " of a mesh with " +
                      std::to_string(call.mesh->SubmeshCount()));
    }

    // A name that is not a texture would leave a GL error for the next check to misreport.
    if (call.texture != 0 && glIsTexture(call.texture) != GL_TRUE) {
        throw GlError("A draw call's texture " + std::to_string(call.texture) + " is not a texture");
    }

    const bool skinned = !call.bones.empty();
    const GlProgram& program = call.program->Variant(skinned);
    const GlProgram::Uniforms& uniforms = program.Locations();
    ApplyDrawState();
    ApplyArea();
    glUseProgram(program.Id());
    glUniformMatrix4fv(uniforms.model, 1, GL_FALSE, glm::value_ptr(call.model));
    glUniformMatrix4fv(uniforms.view, 1, GL_FALSE, glm::value_ptr(call.view));
    glUniformMatrix4fv(uniforms.projection, 1, GL_FALSE, glm::value_ptr(call.projection));
    const glm::mat3 normalToView = glm::transpose(glm::inverse(glm::mat3(call.view * call.model)));
    glUniformMatrix3fv(uniforms.normalToView, 1, GL_FALSE, glm::value_ptr(normalToView));
    SetColor(uniforms.color, call.color);
    SetColor(uniforms.skinColor, call.skinColor);
    SetColor(uniforms.shadowColor, call.shadowColor);
    SetColor(uniforms.lightColor, call.lightColor);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, call.texture != 0 ? call.texture : _white.Id());
    glUniform1i(uniforms.mainTex, 0);
    if (skinned) UploadBones(call);
    if (_sharedMeshArrays) {
        call.mesh->DrawSubmesh(call.submesh, _sharedMeshArrays->For(*call.mesh));
    } else {
        call.mesh->DrawSubmesh(call.submesh);
    }
}

// The whole palette is uploaded at every skinned draw, the bones past the
// call's own set to identity, so no earlier draw's pose shows through.
void GlDevice::UploadBones(const DrawCall& call) {
    auto end = std::copy(call.bones.begin(), call.bones.end(), _palette.begin());
    std::fill(end, _palette.end(), glm::mat4(1.0f));
    glBindBuffer(GL_UNIFORM_BUFFER, _boneBuffer);
    // Respecifying the store lets the driver hand out fresh memory instead of
    // waiting for the previous draw to finish reading it.
    glBufferData(GL_UNIFORM_BUFFER, sizeof _palette, _palette.data(), GL_STREAM_DRAW);
    glBindBufferBase(GL_UNIFORM_BUFFER, BonesBinding, _boneBuffer);
}

}  // namespace Lumek::Gl
