#pragma once

namespace Lumek {

// Colour formats of render textures. ARGB32 is 8 bits per channel with
// alpha (RGBA8 on the device).
enum class RenderTextureFormat { ARGB32 };

}  // namespace Lumek
