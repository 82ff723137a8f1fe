#pragma once
#include <memory>
#include <string>

#include "engine/anim/AnimationClip.h"

namespace Lumek::Testing {

// A clip that moves `target` linearly from `from` to `to` over `length` seconds.
inline std::shared_ptr<AnimationClip> MovingClip(const std::string& name, const std::string& target, float length,
                                                 glm::vec3 from, glm::vec3 to) {
    auto clip = std::make_shared<AnimationClip>(name);
    clip->AddCurve(target, AnimationCurve(AnimatedProperty::Translation, CurveInterpolation::Linear, {0, length},
                                          {glm::vec4(from, 0), glm::vec4(to, 0)}));
    return clip;
}

}  // namespace Lumek::Testing
