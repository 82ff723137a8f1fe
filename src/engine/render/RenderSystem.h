#pragma once
#include <memory>

#include "engine/core/PlayerSystem.h"

namespace Lumek {

namespace Gl {
class GlWindowSurface;
}

class Camera;
class Player;
class RenderDevice;
class RenderTexture;

// Draws a player's cameras. It owns the player's GL device (made at the first
// draw or GPU use, so a player that never draws needs no GL), the screen and
// the active render texture.
class RenderSystem final : public PlayerSystem {
public:
    explicit RenderSystem(Player& player);
    ~RenderSystem() override;

    // The player's render system, made and added to it on first use.
    static RenderSystem& Of(Player& player);
    // Of(Player::Current()).
    static RenderSystem& Current();

    // Draws every enabled camera on an active object in the scene, lowest
    // depth first (cameras of equal depth in scene order); with a window
    // attached, first follows its size and at the end presents the screen.
    void Render(Player& player) override;
    // Draws one camera into its target: clears it as the camera says, then
    // draws every enabled renderer on an active object, opaque ones first.
    void RenderCamera(Camera& camera);

    RenderDevice& Device();
    // A second device for render threads, on the device display, made at
    // first use. Mesa's software renderer rasterizes the drawing of every
    // context on one display one scene at a time, so threads spread over two
    // displays draw twice as much at once. Null on other renderers (their
    // displays share one GPU) and where EGL offers no device display.
    RenderDevice* DeviceBeside();

    RenderTexture* ActiveTarget() const;
    void SetActiveTarget(RenderTexture* target);

    RenderTexture& ScreenTarget() { return *_screen; }
    void SetScreenSize(int width, int height);
    bool fullScreen = true;

    // Shows the screen in `nativeWindow` (an X11 Window id, an
    // ANativeWindow*) at the end of every frame, instead of any window
    // attached before. A device made headless moves to the window system's
    // display first: its GPU objects are made again at their next use, from
    // their pictures and meshes; render textures start cleared. Throws
    // Gl::GlError when the window cannot be presented into.
    void AttachWindow(void* nativeWindow);
    // Back to off screen; the window itself is left to its host.
    void DetachWindow();
    bool HasWindow() const { return _window != nullptr; }
    // Gives the screen the attached window's size when the two differ; true
    // when it did (what the screen showed is gone then).
    bool FollowWindow();

private:
    void DrawCameras(Player& player);
    void Present();

    Player& _player;
    // Declared before the window and the screen, so their GPU side goes first.
    std::unique_ptr<RenderDevice> _device;
    std::unique_ptr<RenderDevice> _deviceBeside;
    bool _deviceBesideTried = false;
    std::unique_ptr<Gl::GlWindowSurface> _window;
    std::shared_ptr<RenderTexture> _screen;
    std::weak_ptr<RenderTexture> _active;
};

}  // namespace Lumek
