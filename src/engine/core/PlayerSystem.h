#pragma once

namespace Lumek {

class Player;

// A part of the player that takes a turn in each frame: the animation system
// advances players in Update, the renderer draws cameras in Render.
class PlayerSystem {
public:
    virtual ~PlayerSystem() = default;
    virtual void Update(Player& /*player*/) {}
    virtual void Render(Player& /*player*/) {}
};

}  // namespace Lumek
