#pragma once
#include <GLES3/gl3.h>

namespace Lumek::Gl {

// Linear filtering and clamped edges for the texture bound to GL_TEXTURE_2D:
// how every picture and render target of the player is sampled.
inline void SetLinearClampSampling() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace Lumek::Gl
