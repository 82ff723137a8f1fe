#pragma once
#include <cmath>
#include <numbers>

#include "Painter.h"

namespace Lumek::Content {

// Bakes light and shade into a picture that wraps once around a round mesh
// (u = 0.5 at the front): brightest a little toward the viewer's left, where the
// player's key light comes from, darker toward the sides and the back.
inline void ShadeAround(Painter& painter, float strength = 0.28f) {
    const float width = static_cast<float>(painter.Width());
    painter.Shade([=](glm::vec2 p) {
        const float u = p.x / width;
        const float facing = 0.5f + 0.5f * std::cos(2.0f * std::numbers::pi_v<float> * (u - 0.46f));
        return 1.0f - strength + strength * facing;
    });
}

}  // namespace Lumek::Content
