#pragma once

namespace Lumek::Gl {

// The name of a GL object (texture, buffer, program), as GL hands it out.
// Kept out of GL's own headers so that users of this layer never see GL.
using GlId = unsigned int;

// The largest bone palette a skinned draw takes.
constexpr int MaxBones = 128;

}  // namespace Lumek::Gl
