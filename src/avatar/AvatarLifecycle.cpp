#include "avatar/Avatar.h"

#include <glm/vec3.hpp>

#include "engine/assets/BuiltinResources.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/render/Shader.h"

namespace LumekAvatar {

std::shared_ptr<Lumek::SceneObject> Avatar::AttachBone(Lumek::SceneObject& target) {
    auto skeleton = Lumek::BuiltinResources::LoadSceneObject("prefab/bone");
    auto copy = Lumek::SceneObject::Instantiate(*skeleton);
    copy->SetName("bone");
    copy->GetTransform().SetLocalEulerAngles(glm::vec3(0.0f, 180.0f, 0.0f));
    copy->GetTransform().SetParent(&target.GetTransform(), true);
    return copy;
}

void Avatar::Awake() {
    _unlitTextureShader = Lumek::Shader::Find("Unlit/Texture");
    // Only what hangs under the container now can be an attach point; objects
    // attached later never are.
    GetSceneObject().Walk(false, [&](const Lumek::SceneObject& object) {
        // The walk hands out read-only views; the bones are parents of the
        // objects attached later, so the map keeps them as plain references.
        ObjectRef bone(const_cast<Lumek::SceneObject*>(&object));
        if (!_boneByName.emplace(object.Name(), bone).second)
            throw Lumek::ArgumentException("Avatar: two objects of the hierarchy are named " + object.Name());
    });
}

void Avatar::OnDestroy() {
    Lumek::Log::Info("Avatar: OnDestroy, detaching every component");
    for (const auto& prop : _animationObjects) DetachComponent(prop);
    _animationObjects.clear();
    UnloadCurrentAnimationClip();
    // Detaching removes keys, so the walk runs over a copy of them.
    const auto live = _componentsByRes.Keys();
    const std::vector<std::shared_ptr<AvatarResource>> keys(live.begin(), live.end());
    for (const auto& key : keys) DetachComponent(key);
}

}  // namespace LumekAvatar
