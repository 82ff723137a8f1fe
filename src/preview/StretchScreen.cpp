/*
 * On the "FitScreen" message, records the current screen size and refits the panel to it; a later
 * resize has no effect here until the next message.
 */
#include "preview/StretchScreen.h"

#include "engine/core/Log.h"
#include "engine/render/Screen.h"
#include "preview/PanelFit.h"

namespace LumekAvatar {

StretchScreen::StretchScreen() { RegisterMessage("FitScreen", [this] { FitScreen(); }); }

void StretchScreen::FitScreen() {
    _screenWidth = Lumek::Screen::width();
    _screenHeight = Lumek::Screen::height();
    const glm::vec2 upperRight(static_cast<float>(_screenWidth), static_cast<float>(_screenHeight));
    Lumek::Log::InfoFormat("Screen: {0}x{1}", _screenWidth, _screenHeight);
    // Both references are dereferenced unchecked, so they must be set beforehand.
    PanelFit::Fit(*screenCamera, glm::vec2(0.0f), upperRight, *panel, planeDistance);
}

}  // namespace LumekAvatar
