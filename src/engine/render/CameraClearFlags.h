#pragma once

namespace Lumek {

// What a camera clears before it draws: colour and depth, depth only, or
// nothing (it draws over what its target holds).
enum class CameraClearFlags { SolidColor, Depth, Nothing };

}  // namespace Lumek
