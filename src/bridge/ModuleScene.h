#pragma once

namespace LumekAvatar {

// Builds the module's scene in the current player: the bridge object
// "AppLinks" (the receiver of host commands), the preview stage (see
// PreviewStage) and the exporter object "AvatarExport", with the bridge's
// references to the other two set.
struct ModuleScene {
    static void Build();
};

}  // namespace LumekAvatar
