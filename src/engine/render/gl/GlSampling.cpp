/*
 * Translates TextureSettings into GL's filter and wrap constants and sets them on the bound 2D
 * texture.
 */
#include "engine/render/gl/GlSampling.h"

#include <GLES3/gl3.h>

namespace Lumek::Gl {

namespace {

GLint Filter(TextureFilter filter) { return filter == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR; }

// GL folds both choices into one constant: the first part filters within a level, the second
// between levels, so a linear filter with MipmapFilter::Nearest gives GL_LINEAR_MIPMAP_NEAREST.
// None yields a constant that reads the base level alone, so such a texture needs no mipmap chain.
GLint MinFilter(TextureFilter filter, MipmapFilter mipmaps) {
    const bool nearest = filter == TextureFilter::Nearest;
    switch (mipmaps) {
        case MipmapFilter::None: return nearest ? GL_NEAREST : GL_LINEAR;
        case MipmapFilter::Nearest: return nearest ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_NEAREST;
        case MipmapFilter::Linear: return nearest ? GL_NEAREST_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_LINEAR;
    }
    return GL_LINEAR;
}

GLint Wrap(TextureWrap wrap) {
    switch (wrap) {
        case TextureWrap::Repeat: return GL_REPEAT;
        case TextureWrap::Clamp: return GL_CLAMP_TO_EDGE;
        case TextureWrap::MirroredRepeat: return GL_MIRRORED_REPEAT;
    }
    return GL_CLAMP_TO_EDGE;
}

}  // namespace

void ApplySampling(const TextureSettings& settings) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, MinFilter(settings.minFilter, settings.mipmaps));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, Filter(settings.magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, Wrap(settings.wrapU));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, Wrap(settings.wrapV));
}

}  // namespace Lumek::Gl
