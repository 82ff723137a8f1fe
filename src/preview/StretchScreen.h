#pragma once
#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

namespace LumekAvatar {

// Stretches a panel over the whole screen, corner to corner, as seen through
// the screen camera. It sits on the screen camera's object and runs when that
// object receives the message "FitScreen" at the end of an initiation.
class StretchScreen : public Lumek::Component {
public:
    // Set in the scene.
    Lumek::Ref<Lumek::Camera> screenCamera;
    Lumek::Ref<Lumek::SceneObject> panel;
    float planeDistance = 0;

    StretchScreen();

    void FitScreen();

    // The screen size at the last fit (0 before the first).
    std::int32_t ScreenWidth() const { return _screenWidth; }
    std::int32_t ScreenHeight() const { return _screenHeight; }

private:
    std::int32_t _screenWidth = 0;
    std::int32_t _screenHeight = 0;
};

}  // namespace LumekAvatar
