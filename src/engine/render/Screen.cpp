/*
 * Forwards to the RenderSystem of the current player and keeps no state here, so an answer depends
 * on which player is current at the call.
 */
#include "engine/render/Screen.h"

#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/gl/GlRenderTarget.h"

namespace Lumek {

int Screen::width() { return RenderSystem::Current().ScreenTarget().width(); }

int Screen::height() { return RenderSystem::Current().ScreenTarget().height(); }

bool Screen::fullScreen() { return RenderSystem::Current().fullScreen; }

void Screen::SetFullScreen(bool fullScreen) { RenderSystem::Current().fullScreen = fullScreen; }

void Screen::SetResolution(int width, int height) { RenderSystem::Current().SetScreenSize(width, height); }

Image Screen::CaptureScreen() {
    RenderSystem& system = RenderSystem::Current();
    RenderTexture& screen = system.ScreenTarget();
    Image picture{screen.width(), screen.height(), {}};
    // Each factor is widened before multiplying, so the product is not formed in int; a 720x1280
    // screen needs 720 * 1280 * 4 = 3,686,400 bytes. ReadPixels gets a bare pointer, so the buffer
    // must have its full size first.
    picture.rgba.resize(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 4);
    screen.GpuTarget(system.Device()).ReadPixels(picture.rgba.data());
    return picture;
}

void Screen::AttachWindow(void* nativeWindow) { RenderSystem::Current().AttachWindow(nativeWindow); }

void Screen::DetachWindow() { RenderSystem::Current().DetachWindow(); }

bool Screen::HasWindow() { return RenderSystem::Current().HasWindow(); }

bool Screen::FollowWindow() { return RenderSystem::Current().FollowWindow(); }

}  // namespace Lumek
