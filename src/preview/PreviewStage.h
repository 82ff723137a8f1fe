#pragma once

namespace LumekAvatar {

class AvatarPreview;

// Builds the preview stage in the current player's scene:
//
//   AvatarPreview            (origin) AvatarPreview
//     Main Camera            (origin, looks +Z, fov 19) draws the avatar into a square render texture
//     Screen Camera          (far off to the side) draws the panels to the screen; StretchScreen
//       Panel                shows the render texture; fitted to the centred square
//       Backdrop             a gradient; stretched over the whole screen
//
// Both cameras start switched off: the screen shows nothing until the first
// initiation has composed the avatar.
class PreviewStage {
public:
    static AvatarPreview& Build();

    // Where the screen camera rig sits: far enough from the avatar (and with
    // short enough clip ranges) that neither camera sees the other's objects.
    static constexpr float RigOffsetX = 1000.0f;
    static constexpr float PanelDistance = 100.0f;
    static constexpr float BackdropDistance = 150.0f;
    static constexpr int TextureSize = 1024;
};

}  // namespace LumekAvatar
