#pragma once
#include "engine/image/Image.h"

namespace Lumek {

// The current player's screen: an off-screen target that cameras without a
// target texture draw into, 720x1280 until SetResolution changes it, and
// full screen until told otherwise. Each player has its own.
class Screen {
public:
    static int width();
    static int height();
    static bool fullScreen();
    static void SetFullScreen(bool fullScreen);
    // Throws ArgumentException for a size outside the picture limits. What
    // was drawn on the screen before is gone.
    static void SetResolution(int width, int height);
    // What the screen shows, top row first.
    static Image CaptureScreen();
};

}  // namespace Lumek
