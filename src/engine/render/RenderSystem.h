#pragma once
#include <memory>

#include "engine/core/PlayerSystem.h"

namespace Lumek {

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
    // depth first (cameras of equal depth in scene order).
    void Render(Player& player) override;
    // Draws one camera into its target: clears it as the camera says, then
    // draws every enabled renderer on an active object, opaque ones first.
    void RenderCamera(Camera& camera);

    RenderDevice& Device();

    RenderTexture* ActiveTarget() const;
    void SetActiveTarget(RenderTexture* target);

    RenderTexture& ScreenTarget() { return *_screen; }
    void SetScreenSize(int width, int height);
    bool fullScreen = true;

private:
    Player& _player;
    // Declared before the screen, so the screen's GPU target goes first.
    std::unique_ptr<RenderDevice> _device;
    std::shared_ptr<RenderTexture> _screen;
    std::weak_ptr<RenderTexture> _active;
};

}  // namespace Lumek
