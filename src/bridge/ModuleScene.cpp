#include "bridge/ModuleScene.h"

#include "bridge/AppLinks.h"
#include "bridge/ModuleHost.h"
#include "engine/scene/SceneObject.h"
#include "export/AvatarExport.h"
#include "preview/AvatarPreview.h"
#include "preview/PreviewStage.h"

namespace LumekAvatar {

void ModuleScene::Build() {
    AvatarPreview& preview = PreviewStage::Build();
    auto exporter = Lumek::SceneObject::Create("AvatarExport");
    exporter->AddComponent<AvatarExport>();

    // Made last: its creation announces start-up, and by then the scene it
    // hands commands to is in place.
    auto bridgeObject = Lumek::SceneObject::Create(ModuleHost::BridgeObjectName);
    auto& bridge = bridgeObject->AddComponent<AppLinks>();
    bridge.avatarPreview = Lumek::Ref<Lumek::SceneObject>(&preview.GetSceneObject());
    bridge.avatarExport = exporter;
}

}  // namespace LumekAvatar
