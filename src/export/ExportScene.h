#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Model/Export/ExportConfig.h"
#include "engine/core/Ref.h"
#include "export/AvatarExport.h"
#include "export/StickerOptions.h"
#include "export/TimeCorrection.h"

namespace Lumek {
class Animation;
class Camera;
class RenderTexture;
class SceneObject;
class Texture2D;
}  // namespace Lumek

namespace LumekAvatar {

class FrameWriter;
class StickerAssembly;

// The off-screen staging of one requested animation: a container far from
// the preview with its own camera, render target and fully composed avatar
// (skin, face, the entry's animation, every requested accessory).
class AvatarExport::ExportScene {
public:
    // Largest frame width and height accepted.
    static constexpr std::int32_t MaxFrameSize = 8192;
    // Pixels an entry with a crop or canvas may keep until its last frame
    // (its frame count times its frame size).
    static constexpr std::int64_t MaxKeptPixels = std::int64_t{1} << 28;
    // Every scene keeps its render target until the run ends, so the frames
    // of one run together may hold no more pixels than one frame of the
    // largest size.
    static constexpr std::int64_t MaxRunPixels = std::int64_t{MaxFrameSize} * MaxFrameSize;

    // Throws ArgumentException when the entries of the request whose sizes
    // are valid hold more than MaxRunPixels together.
    static void CheckRunPixels(const ExportConfig& config);

    // Builds the scene of entry `index` of the request. An interval outside
    // 1 to 1000 ms or a frame size outside 1 to MaxFrameSize is an
    // ArgumentException before anything is made; a failure while composing
    // the avatar removes what was made and is passed on.
    ExportScene(std::shared_ptr<ExportConfig> config, std::int32_t index);
    ~ExportScene();
    ExportScene(const ExportScene&) = delete;
    ExportScene& operator=(const ExportScene&) = delete;

    const std::shared_ptr<ExportConfig::Property> property;  // this scene's request entry
    Lumek::Ref<Lumek::Camera> camera;
    std::int32_t maxFrames = 0;  // the clip's length in frame intervals, rounded up

    // Poses every animation under the container at the frame's corrected time
    // and renders the camera once.
    void SetFrame(std::int32_t frame);
    // Finds the scene's animation players and makes its renderers compute
    // their pose at every render. Runs before the first frame is posed, on
    // the main thread.
    void Prepare();
    // For a run on render threads, which draw the scene into targets of
    // their own: switches the camera off at once (the main thread's frame
    // loop leaves it off too), so that no engine frame draws it and its GPU
    // target on the player's device is never made.
    void LeaveToRenderThread();
    // Poses every animation under the container at the frame's corrected
    // time. Touches nothing outside the container, so scenes may be posed on
    // threads of their own.
    void Pose(std::int32_t frame);
    // Whether frame index `frame` lies within the clip and gets a file.
    bool Writes(std::int32_t frame) const;
    Lumek::SceneObject& Container() const;
    // Reads the frame last rendered back, turns it to straight alpha and,
    // when its time lies within the clip, queues it on `writer` as
    // "<exportPath>/<fileName><NNN>.png" (NNN = frame + 1, at least three
    // digits) or hands it to the entry's sticker assembly. Leaves the
    // scene's target as the active render target.
    void CaptureFrame(FrameWriter& writer);
    // Queues frame index `frame`, in straight alpha, on `writer` or hands it
    // to the sticker assembly, as CaptureFrame does. Frames of one scene come
    // in order.
    void Deliver(std::int32_t frame, Lumek::Image&& picture, FrameWriter& writer);
    // After the run's last frame: writes the entry's animated file, or
    // queues its cropped PNG frames on `writer`. Nothing for an entry
    // written frame by frame.
    void FinishFrames(FrameWriter& writer);
    // Removes the scene's objects at the end of the frame.
    void Destroy();

    // The file of frame index `frame` of this scene.
    std::string FramePath(std::int32_t frame) const;
    // "<exportPath>/<fileName>.webp" (.png, .gif): the file of an animated entry.
    std::string AnimationPath() const;
    const StickerOptions& Sticker() const { return _sticker; }

private:
    void Compose(std::int32_t index);
    // Whatever the scene made goes at the end of the frame.
    void Release();

    std::shared_ptr<ExportConfig> _config;
    StickerOptions _sticker;
    TimeCorrection _timeCorrection;
    Lumek::Ref<Lumek::SceneObject> _container;
    std::string _containerName;
    Lumek::Ref<Lumek::Animation> _animation;  // the skeleton's player
    float _clipLength = 0.0f;                 // the length of its clip
    std::optional<std::vector<Lumek::Ref<Lumek::Animation>>> _internalAnimations;
    bool _enabled = true;  // the frame last set lies within the clip
    std::shared_ptr<Lumek::RenderTexture> _target;
    std::shared_ptr<Lumek::Texture2D> _texture;
    std::int32_t _currentFrame = 0;
    std::unique_ptr<StickerAssembly> _assembly;  // for animated, cropped or canvas entries
    bool _destroyed = false;
};

}  // namespace LumekAvatar
