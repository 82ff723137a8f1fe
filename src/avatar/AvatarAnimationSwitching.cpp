#include "avatar/Avatar.h"
#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "loader/ResourceLoader.h"
#include "util/Utils.h"

namespace LumekAvatar {

using Lumek::Log;

void Avatar::SetAnimation(const std::string& id) { SetAnimation(AvatarAnimation::Load(id)); }

void Avatar::SetAnimation(std::shared_ptr<AvatarAnimation> animation) {
    Log::InfoFormat("SetAnimation: {0}", animation);
    if (!animation) return;
    Lumek::Animation* player = AnimationPlayer();
    if (!player)
        throw Lumek::InvalidOperationException("SetAnimation: the avatar " + Name() + " has no animation player");
    const std::string id = animation->id.value_or("");
    if (const auto current = player->clip(); current && current->Name() != id) UnloadCurrentAnimationClip();
    if (!Utils::CompareLists(_animationObjects, animation->objects)) {
        try {
            SwapAnimationObjects(*animation);
        } catch (...) {
            // A prop that cannot be attached ends the switch before the clip
            // plays, so no later unload would give back the load's reference.
            ResourceLoader::UnloadSceneObject(id);
            throw;
        }
    }

    // The archive holds no clip of that name: give back the reference its
    // load took, since no unload of a current clip will.
    if (!animation->clip || animation->clip->IsDestroyed()) {
        ResourceLoader::UnloadSceneObject(id);
        throw Lumek::InvalidOperationException("SetAnimation: the archive " + id + ".assetbundle holds no clip named " +
                                               id);
    }
    player->cullingType = Lumek::AnimationCullingType::AlwaysAnimate;
    player->AddClip(animation->clip, id);
    player->SetClip(animation->clip);
    player->wrapMode = Lumek::WrapMode::Loop;
    player->Play();
}

void Avatar::SwapAnimationObjects(const AvatarAnimation& animation) {
    Log::InfoFormat("> Unload animation objects: current={0}, new={1}", _animationObjects.size(),
                    animation.objects.size());
    for (const auto& prop : _animationObjects) DetachComponent(prop);
    _animationObjects = animation.objects;
    // Props may repeat: each one gets its own object.
    for (const auto& prop : animation.objects) AttachComponent(prop);
}

Lumek::Animation* Avatar::AnimationPlayer() const {
    return GetSceneObject().GetComponentInChildren<Lumek::Animation>();
}

void Avatar::UnloadCurrentAnimationClip() {
    Lumek::Animation* player = AnimationPlayer();
    if (!player) return;
    const auto clip = player->clip();
    if (!clip) return;
    const std::string name = clip->Name();
    Log::Info("UnloadAnimationClip: " + name);
    player->Stop();
    player->RemoveClip(clip);
    // The clip goes with its archive when this was the last reference.
    ResourceLoader::UnloadSceneObject(name);
    player->SetClip(nullptr);
}

}  // namespace LumekAvatar
