#pragma once

namespace Lumek {

// What a playing clip does at its end. An animation player's Default defers
// to the clip's own mode.
enum class WrapMode {
    Default,
    Once,  // stops at the end, holding the last pose
    Loop,  // starts over from the beginning
};

}  // namespace Lumek
