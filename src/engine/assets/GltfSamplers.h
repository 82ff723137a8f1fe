#pragma once

#include "engine/assets/GltfContext.h"
#include "engine/render/gl/TextureSettings.h"

namespace Lumek::Gltf {

// How glTF texture `texture` is to be sampled: its sampler's filters and
// wrap modes, with glTF's defaults (linear with linear mipmaps, repeat) for
// a texture without sampler and for filters a sampler leaves out. Fails for
// a sampler index or a filter or wrap value glTF does not define.
Gl::TextureSettings ReadSampler(const GltfContext& context, int texture);

} // namespace Lumek::Gltf
