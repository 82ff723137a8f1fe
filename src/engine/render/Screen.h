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

    // Window output (RenderSystem::AttachWindow): the screen is presented
    // into the native window at the end of every frame and takes the
    // window's size at the start of every frame.
    static void AttachWindow(void* nativeWindow);
    static void DetachWindow();
    static bool HasWindow();
    // Takes the window's size now, before the frame; true when the size
    // changed, so a host can lay its scene out anew for it.
    static bool FollowWindow();
};

}  // namespace Lumek
