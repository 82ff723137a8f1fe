#include "engine/anim/AnimationSystem.h"

#include <memory>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/core/Player.h"
#include "engine/scene/SceneObject.h"

namespace Lumek {

AnimationSystem& AnimationSystem::Of(Player& player) {
    if (auto* existing = player.GetSystem<AnimationSystem>()) return *existing;
    auto made = std::make_shared<AnimationSystem>();
    player.AddSystem(made);
    return *made;
}

void AnimationSystem::Update(Player& player) {
    // Gathered before any is advanced; each is held by a reference that reads
    // as absent if it goes away in between.
    std::vector<Ref<Animation>> animations;
    for (const auto& root : player.GetScene().Roots())
        for (Animation* animation : root->GetComponentsInChildren<Animation>()) animations.emplace_back(animation);
    for (const auto& animation : animations)
        if (animation && animation->enabled) animation->Advance(player.deltaTime);
}

}  // namespace Lumek
