#pragma once
#include <cstdint>
#include <memory>

#include "bridge/AppLinks.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/render/Camera.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

namespace LumekAvatar {

class Avatar;

// The preview stage: builds the preview avatar from the host's Initiate
// document, switches the preview cameras and fits the screen panel to a
// centred square of the host's view.
class AvatarPreview : public Lumek::Component {
public:
    // Set in the scene.
    Lumek::Ref<Lumek::Camera> mainCamera, screenCamera;
    Lumek::Ref<Lumek::SceneObject> panel;
    float planeDistance = 0;
    // Made by the first initiation when the scene leaves them unset.
    Lumek::Ref<Lumek::SceneObject> container;
    Lumek::Ref<Avatar> avatar;

    // Leaves full-screen mode.
    void Awake() override;

    // A routine that composes the avatar of `configuration` and, once it is
    // ready, shows it and answers the host with onInitiated. Making it does
    // nothing else; the caller starts it.
    Lumek::Routine InitiateAvatar(std::shared_ptr<AppLinks::Configuration> configuration);

    // Switches the screen camera, then the main camera, on or off.
    void SetCameraEnabled(bool enabled);

    // Fits the panel to the square whose side is 86% of the view height, 3%
    // of the height above its bottom, centred across. A zero width or height
    // stands for the screen's own size.
    void FitScreen(std::int32_t screenWidth, std::int32_t screenHeight);
};

}  // namespace LumekAvatar
