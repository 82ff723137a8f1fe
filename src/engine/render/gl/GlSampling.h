#pragma once
#include "engine/render/gl/TextureSettings.h"

namespace Lumek::Gl {

// Sets filtering and wrapping of the texture bound to GL_TEXTURE_2D: the one
// place that decides how the player's pictures and render targets are
// sampled. A texture whose settings want mipmaps must have its chain made.
void ApplySampling(const TextureSettings& settings);

}  // namespace Lumek::Gl
