#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Model/Resource/AvatarAccessory.h"
#include "Model/Resource/AvatarAnimation.h"
#include "Model/Resource/AvatarResource.h"
#include "Model/Resource/MeshResource.h"
#include "Model/Resource/SkinAttributes.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "util/ListMultimap.h"

namespace Lumek {
class Animation;
class Material;
class Shader;
}  // namespace Lumek

namespace LumekAvatar {

// Composes one avatar on its container object: the skeleton under the
// container (made by AttachBone before the component is added), resource
// objects attached to its bones or bound to its skin, the worn and default
// accessories, the skin colours, the face picture and one looping animation.
//
// The avatar owns the objects it attaches, recorded by their descriptors in
// the component list; each holds one reference of the archive it came from,
// given back when it is detached. Main thread only.
class Avatar : public Lumek::Behaviour {
public:
    using AvatarResource = Model::Resource::AvatarResource;
    using MeshResource = Model::Resource::MeshResource;
    using AvatarAccessory = Model::Resource::AvatarAccessory;
    using AvatarAnimation = Model::Resource::AvatarAnimation;
    using SkinAttributes = Model::Resource::SkinAttributes;

    // A copy of the built-in skeleton "prefab/bone", named "bone", turned
    // (0, 180, 0) and made a child of `target` keeping its world placement.
    static std::shared_ptr<Lumek::SceneObject> AttachBone(Lumek::SceneObject& target);

    // Indexes the container and its skeleton by object name (the bone map).
    void Awake() override;
    // Detaches every attached object and unloads the animation clip, giving
    // back every archive reference the avatar holds.
    void OnDestroy() override;

    // Skin colours on every material that uses the skin shader. An empty id
    // or an absent entry changes nothing.
    void SetSkinAttributes(const std::string& id);
    void SetSkinAttributes(std::shared_ptr<SkinAttributes> attributes);
    // The picture at exactly `path` on the shared materials of the face
    // renderers (objects named "m_facial...").
    void SetFaceTexture(const std::string& path);

    // Puts an accessory on under the exclusivity and default rules; absent:
    // nothing.
    void SetAccessory(const std::string& id);
    void SetAccessory(std::shared_ptr<AvatarAccessory> accessory);
    // Takes an accessory off and restores the defaults of the freed types.
    void UnsetAccessory(const std::string& id);
    void UnsetAccessory(std::shared_ptr<AvatarAccessory> accessory);
    // Replaces the defaults; puts nothing on and takes nothing off.
    void SetDefaultAccessory(const std::vector<std::shared_ptr<AvatarAccessory>>& list);
    // Takes off every worn accessory; the defaults stay recorded.
    void ResetAccessories();
    // The ids of the worn accessories: types in the order the component list
    // first meets them, within a type in list order. A new list.
    std::vector<std::string> CurrentAccessoryIds() const;

    // Switches the looping animation and its props; absent: nothing.
    void SetAnimation(const std::string& id);
    void SetAnimation(std::shared_ptr<AvatarAnimation> animation);

private:
    using ObjectRef = Lumek::Ref<Lumek::SceneObject>;
    using Accessories = ListMultimap<std::int32_t, std::shared_ptr<AvatarAccessory>>;

    // Attachment.
    void AttachAccessory(const std::shared_ptr<AvatarAccessory>& accessory);
    void AttachMeshTexture(const std::shared_ptr<MeshResource>& resource);
    void AttachComponent(const std::shared_ptr<AvatarResource>& resource);
    // Attaches a freshly loaded object, then runs `then`. An object that ends
    // up unrecorded, however the attachment ends, is discarded.
    void AttachLoaded(const std::shared_ptr<Lumek::SceneObject>& object,
                      const std::shared_ptr<AvatarResource>& resource, bool allowDuplicate,
                      const std::function<void()>& then);
    bool AttachComponent(Lumek::SceneObject& target, const std::shared_ptr<AvatarResource>& resource,
                         bool allowDuplicate);
    bool AttachComponentOnBone(Lumek::SceneObject& target, const std::string& boneName);
    bool AttachComponentOnSkin(Lumek::SceneObject& target);
    static void ApplyShaders(Lumek::SceneObject& target);
    // The resource's picture (<id>.png, else <id>.jpg) on the object's own materials.
    static void ApplyMeshTexture(Lumek::SceneObject& target, const MeshResource& resource);
    // The own material of each mesh renderer, then of each skinned renderer,
    // on `root` and its active descendants.
    static std::vector<std::shared_ptr<Lumek::Material>> OwnMaterials(Lumek::SceneObject& root);
    void DetachComponent(const std::shared_ptr<AvatarResource>& resource);
    // The archive a resource's object was copied from: a mesh resource's
    // mesh, a plain resource's id.
    static std::string ArchiveName(const AvatarResource& resource);
    // Gives back the reference of an object that was not recorded and
    // destroys it.
    static void Discard(const ObjectRef& target, const AvatarResource& resource);

    // Accessories.
    void RefreshCurrentAccessories();

    // Animation.
    Lumek::Animation* AnimationPlayer() const;
    void UnloadCurrentAnimationClip();
    void SwapAnimationObjects(const AvatarAnimation& animation);

    std::shared_ptr<Lumek::Shader> _unlitTextureShader;
    std::unordered_map<std::string, ObjectRef> _boneByName;
    ListMultimap<std::shared_ptr<AvatarResource>, ObjectRef> _componentsByRes;
    std::vector<std::shared_ptr<AvatarResource>> _animationObjects;
    Accessories _defaultAccessories;
    Accessories _currentAccessories;
    std::shared_ptr<SkinAttributes> _skinAttributes;
};

}  // namespace LumekAvatar
