/*
 * Leaves full-screen mode on waking, switches the two preview cameras together and computes the
 * screen square that PanelFit fits the panel to.
 */
#include "preview/AvatarPreview.h"

#include "engine/render/Screen.h"
#include "preview/PanelFit.h"

namespace LumekAvatar {

void AvatarPreview::Awake() { Lumek::Screen::SetFullScreen(false); }

void AvatarPreview::SetCameraEnabled(bool enabled) {
    screenCamera->enabled = enabled;
    mainCamera->enabled = enabled;
}

void AvatarPreview::FitScreen(std::int32_t screenWidth, std::int32_t screenHeight) {
    // One zero is enough to replace both sizes, so a lone non-zero value is dropped.
    if (screenWidth == 0 || screenHeight == 0) {
        screenWidth = Lumek::Screen::width();
        screenHeight = Lumek::Screen::height();
    }
    const float height = static_cast<float>(screenHeight);
    const float width = static_cast<float>(screenWidth);
    const float side = height * 0.86f;
    const float bottom = height * 0.03f;
    // Goes negative on a narrow view: 1080 by 1920 gives a side of 1651.2 and a left of -285.6, an
    // equal overhang on both edges.
    const float left = (width - side) * 0.5f;
    PanelFit::Fit(*screenCamera, {left, bottom}, {left + side, bottom + side}, *panel, planeDistance);
}

}  // namespace LumekAvatar
