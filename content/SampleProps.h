#pragma once
#include <cstdint>
#include <vector>

namespace Lumek::Content {

// Props that animations attach to a bone. Props get no picture from the
// avatar, so theirs is embedded in the glb.
class SampleProps {
public:
    // A red balloon on a string, for the left hand: the string rises from the
    // fist along the hand bone's +Y.
    static std::vector<std::uint8_t> BalloonGlb();
};

}  // namespace Lumek::Content
