// The initiation routine: composes the preview avatar from the host's Initiate
// document, then shows it and answers onInitiated.
#include "Model/Resource/AvatarAccessory.h"
#include "Model/Resource/AvatarAnimation.h"
#include "avatar/Avatar.h"
#include "engine/core/Exceptions.h"
#include "preview/AvatarPreview.h"

namespace LumekAvatar {
namespace {

using Model::Resource::AvatarAccessory;
using Model::Resource::AvatarAnimation;

// A new container at the scene root, stored before the skeleton goes under
// it (so that the avatar added next finds its bones): a skeleton that cannot
// be loaded leaves the one container, which later initiations use as it is.
void MakeContainer(AvatarPreview& stage) {
    stage.container = Lumek::SceneObject::Create("Preview Avatar");
    Avatar::AttachBone(*stage.container);
}

void Compose(AvatarPreview& stage, const AppLinks::Configuration* document) {
    if (!stage.container) MakeContainer(stage);
    if (!stage.avatar) {
        stage.avatar = Lumek::Ref<Avatar>(&stage.container->AddComponent<Avatar>());
    } else {
        // Skin, face and animation are overwritten below; only the worn set starts afresh.
        stage.avatar->ResetAccessories();
    }
    if (!document) throw Lumek::NullReferenceException("Initiate: no configuration");
    const AppLinks::Configuration& configuration = *document;
    Avatar& avatar = *stage.avatar;
    avatar.SetSkinAttributes(configuration.skin.value_or(""));

    // Every default is loaded before the default set changes, so one bad id leaves it as it was.
    std::vector<std::shared_ptr<AvatarAccessory>> defaults;
    for (const std::string& id : configuration.defaultAccessories) defaults.push_back(AvatarAccessory::Load(id));
    avatar.SetDefaultAccessory(defaults);

    avatar.SetFaceTexture(configuration.face.value_or(""));
    avatar.SetAnimation(AvatarAnimation::Load(configuration.animation.value_or("")));
    for (const std::string& id : configuration.currentAccessories) avatar.SetAccessory(id);
}

void Show(AvatarPreview& stage, const AppLinks::Configuration& configuration) {
    stage.SetCameraEnabled(true);
    stage.FitScreen(configuration.width, configuration.height);
    stage.screenCamera->GetSceneObject().SendMessage("FitScreen");
}

// The stage is held by reference: should it be destroyed while the routine
// waits, the next step fails with a null reference instead of touching it.
Lumek::Routine Initiation(Lumek::Ref<AvatarPreview> stage, std::shared_ptr<AppLinks::Configuration> configuration) {
    co_await Lumek::WaitForEndOfFrame{};
    Compose(*stage, configuration.get());
    co_await Lumek::WaitForSeconds{0.1f};
    Show(*stage, *configuration);
    AppLinks::OnInitiated();
}

}  // namespace

Lumek::Routine AvatarPreview::InitiateAvatar(std::shared_ptr<AppLinks::Configuration> configuration) {
    return Initiation(Lumek::Ref<AvatarPreview>(this), std::move(configuration));
}

}  // namespace LumekAvatar
