/*
 * Keeps a picture in a GL texture, flipping its rows on upload, because callers give the top row
 * first and the texture stores the bottom row first. The constructor uploads through Update, and
 * both Update and SetSettings end in MakeMipmapsIfWanted, which uses _hasMipmaps to avoid building
 * the chain twice for the same picture.
 */
#include "engine/render/gl/GlTexture.h"

#include <GLES3/gl3.h>

#include <cstddef>
#include <type_traits>
#include <vector>

#include "engine/render/gl/GlCheck.h"
#include "engine/render/gl/GlSampling.h"
#include "engine/render/gl/RowOrder.h"

namespace Lumek::Gl {

static_assert(std::is_same_v<GlId, GLuint>, "GlId must be GL's object name type");

GlTexture::GlTexture(int width, int height, const std::uint8_t* rgbaTopRowFirst, const TextureSettings& settings)
    : _settings(settings) {
    glGenTextures(1, &_id);
    glBindTexture(GL_TEXTURE_2D, _id);
    ApplySampling(_settings);
    try {
        Update(width, height, rgbaTopRowFirst);
    } catch (...) {
        glDeleteTextures(1, &_id);
        throw;
    }
}

GlTexture::~GlTexture() { glDeleteTextures(1, &_id); }

void GlTexture::Update(int width, int height, const std::uint8_t* rgbaTopRowFirst) {
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    ThrowOnBadSize("A texture", width, height, largest);

    // The vector starts zeroed, so a null picture uploads as transparent black.
    std::vector<std::uint8_t> bottomRowFirst(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    if (rgbaTopRowFirst != nullptr) CopyRowsFlipped(rgbaTopRowFirst, bottomRowFirst.data(), width, height);

    glBindTexture(GL_TEXTURE_2D, _id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The same size overwrites the existing storage; another size replaces it.
    if (width == _width && height == _height) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomRowFirst.data());
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, bottomRowFirst.data());
    }
    ThrowOnGlError("Uploading a texture");
    _width = width;
    _height = height;
    // Smaller levels would still come from the previous picture, so they count as missing.
    _hasMipmaps = false;
    MakeMipmapsIfWanted();
}

void GlTexture::SetSettings(const TextureSettings& settings) {
    if (settings == _settings) return;
    glBindTexture(GL_TEXTURE_2D, _id);
    _settings = settings;
    ApplySampling(_settings);
    MakeMipmapsIfWanted();
}

void GlTexture::MakeMipmapsIfWanted() {
    // Works on the bound texture, so callers bind _id first. A chain already made is kept when the
    // settings stop wanting it.
    if (!_settings.WantsMipmaps() || _hasMipmaps) return;
    glGenerateMipmap(GL_TEXTURE_2D);
    ThrowOnGlError("Making a texture's mipmaps");
    _hasMipmaps = true;
}

}  // namespace Lumek::Gl
