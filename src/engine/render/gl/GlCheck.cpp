/*
 * Turns GL's error flags and out-of-range sizes into GlError exceptions. ThrowOnBadSize looks at
 * its arguments alone and makes no GL call.
 */
#include "engine/render/gl/GlCheck.h"

#include <GLES3/gl3.h>

#include <string>

#include "engine/render/gl/GlError.h"

namespace Lumek::Gl {

namespace {

const char* ErrorName(GLenum error) {
    switch (error) {
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
    case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    default: return "an unknown GL error";
    }
}

}  // namespace

void ThrowOnGlError(const char* what) {
    // glGetError clears the flag it returns, so the first one is kept for the message before the
    // rest are drained.
    GLenum first = glGetError();
    if (first == GL_NO_ERROR) return;
    // GL may hold several error flags; clear them all so the next check starts clean.
    while (glGetError() != GL_NO_ERROR) {
    }
    throw GlError(std::string(what) + " failed with " + ErrorName(first));
}

void ThrowOnBadSize(const char* what, int width, int height, int largest) {
    // Both limits are inclusive: with largest 4096, 4096x1 passes, while 4097x1 and 0x5 throw.
    if (width >= 1 && height >= 1 && width <= largest && height <= largest) return;
    throw GlError(std::string(what) + " of " + std::to_string(width) + "x" + std::to_string(height) +
                  " pixels: each side must be 1 to " + std::to_string(largest));
}

}  // namespace Lumek::Gl
