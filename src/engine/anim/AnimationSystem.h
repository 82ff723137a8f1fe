#pragma once
#include "engine/core/PlayerSystem.h"

namespace Lumek {

// Advances a player's animation players: in every frame's update, each
// playing, enabled Animation on an active object of the scene moves on by the
// frame's scaled delta time (a time scale of 0 holds it) and poses its clip.
class AnimationSystem final : public PlayerSystem {
public:
    // The player's animation system, made and added to it on first use.
    static AnimationSystem& Of(Player& player);

    void Update(Player& player) override;
};

}  // namespace Lumek
