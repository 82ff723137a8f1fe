/*
 * Builds one requested animation as an off-screen scene and turns its frames into pictures for the
 * writer or the sticker assembly. The constructor checks the request and Compose builds camera,
 * target and avatar, then derives the frame count from the clip. On the main thread a frame goes
 * through SetFrame and then CaptureFrame, which reads back what was just rendered. Render threads
 * call Pose and draw the scene themselves, and their pictures enter at Deliver, where both paths
 * meet. FinishFrames follows the last delivered frame, and Destroy ends the scene.
 */
#include "export/ExportScene.h"

#include <cmath>
#include <limits>

#include "Model/Resource/AvatarAnimation.h"
#include "avatar/Avatar.h"
#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/image/ImageCompositing.h"
#include "engine/image/PremultipliedAlpha.h"
#include "engine/platform/Ticks.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/SceneObject.h"
#include "export/FrameWriter.h"
#include "export/StickerAssembly.h"

namespace LumekAvatar {

using Lumek::Format;
using Lumek::Log;
using Model::Export::ExportConfig;

namespace {

constexpr float CameraFieldOfView = 19.0f;
constexpr float CameraDepth = 3.0f;
constexpr int TargetDepthBits = 24;
constexpr int TargetSamples = 8;

std::shared_ptr<ExportConfig::Property> EntryOf(const ExportConfig& config, std::int32_t index) {
    // The sign is tested first, because a negative index cast to size_t would become a huge
    // number.
    if (index < 0 || static_cast<std::size_t>(index) >= config.properties.size())
        throw Lumek::ArgumentException(Format("Export: the request has no entry {0}", index));
    const auto& entry = config.properties[static_cast<std::size_t>(index)];
    // A slot of the list may hold a null pointer; refusing it here lets the rest of the scene use
    // property without checks.
    if (!entry) throw Lumek::ArgumentException(Format("Export: entry {0} of the request is empty", index));
    return entry;
}

void CheckFrameSize(const ExportConfig::Property& entry, std::int32_t index) {
    const auto valid = [](std::int32_t size) { return size >= 1 && size <= AvatarExport::ExportScene::MaxFrameSize; };
    if (!valid(entry.width) || !valid(entry.height))
        throw Lumek::ArgumentException(Format("Export: entry {0} ({1}) asks for {2}x{3} pixels; width and height "
                                              "must each be 1 to {4}",
                                              index, entry.fileName, entry.width, entry.height,
                                              AvatarExport::ExportScene::MaxFrameSize));
}

// The clip's length in frame intervals, rounded up, in single precision.
std::int32_t FrameCount(float length, std::int32_t duration) {
    // Rounding up keeps a last partial interval: a 2.5 s clip at 40 ms gives 2500 / 40 = 62.5, so
    // 63 frames.
    const float frames = std::ceil(length * 1000.0f / static_cast<float>(duration));
    // NaN fails every comparison, so the negated test catches it where a plain "frames < 0" would
    // let it through.
    if (!(frames >= 0.0f) || frames > static_cast<float>(std::numeric_limits<std::int32_t>::max()))
        throw Lumek::ArgumentException(Format("Export: a clip of {0} s cannot be exported", length));
    return static_cast<std::int32_t>(frames);
}

}  // namespace

// The total is compared after each entry. The limit is 8192 x 8192 = 67108864 pixels, so sixteen
// entries of 2048x2048 just fit and a seventeenth throws. Empty entries are skipped here and
// refused by EntryOf.
void AvatarExport::ExportScene::CheckRunPixels(const ExportConfig& config) {
    std::int64_t pixels = 0;
    for (const auto& entry : config.properties) {
        // An entry of invalid size is refused by its own scene, with its own message.
        if (!entry || entry->width < 1 || entry->height < 1 || entry->width > MaxFrameSize ||
            entry->height > MaxFrameSize)
            continue;
        pixels += std::int64_t{entry->width} * entry->height;
        if (pixels > MaxRunPixels)
            throw Lumek::ArgumentException(Format("Export: the request's entries hold more than {0} pixels a frame "
                                                  "together; at most {1}x{1} are rendered at once",
                                                  MaxRunPixels, MaxFrameSize));
    }
}

// Members are initialised in the order the class declares them: property reads config before
// _config takes it over by move, and _sticker and _timeCorrection then use those two. Reordering
// the declarations would dereference a pointer already moved from.
AvatarExport::ExportScene::ExportScene(std::shared_ptr<ExportConfig> config, std::int32_t index)
    : property(EntryOf(*config, index)),
      _config(std::move(config)),
      _sticker(StickerOptions::Of(*property, index)),
      _timeCorrection(_config->duration) {
    CheckFrameSize(*property, index);
    auto container = Lumek::SceneObject::Create(Format("container:{0}", Lumek::TickCount()));
    _container = container;
    // Kept as a copy so that Destroy can log the name without going through the container
    // reference.
    _containerName = container->Name();
    try {
        Compose(index);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the engine
        // objects made so far must be released here.
        Release();
        throw;
    }
}

// Defined here because destroying the unique_ptr member needs the complete StickerAssembly type.
// The request to remove the engine objects comes from Destroy, not from this destructor.
AvatarExport::ExportScene::~ExportScene() = default;

void AvatarExport::ExportScene::Compose(std::int32_t index) {
    Lumek::SceneObject& container = *_container;

    auto cameraObject = Lumek::SceneObject::Create("Camera");
    cameraObject->GetTransform().SetLocalPosition(glm::vec3(0.0f));
    auto& sceneCamera = cameraObject->AddComponent<Lumek::Camera>();
    sceneCamera.depth = CameraDepth;
    sceneCamera.clearFlags = Lumek::CameraClearFlags::SolidColor;
    sceneCamera.fieldOfView = CameraFieldOfView;
    _target = std::make_shared<Lumek::RenderTexture>(property->width, property->height, TargetDepthBits,
                                                     Lumek::RenderTextureFormat::ARGB32);
    _target->SetAntiAliasing(TargetSamples);
    sceneCamera.targetTexture = _target;
    sceneCamera.nearClipPlane = 0.1f;
    sceneCamera.farClipPlane = 1000.0f;
    // As a child of the container, the camera moves along when the container is put in its place
    // below.
    cameraObject->GetTransform().SetParent(&container.GetTransform(), false);
    camera = Lumek::Ref<Lumek::Camera>(&sceneCamera);

    // The avatar indexes the skeleton's bones when it is added, so the
    // skeleton comes first.
    auto skeleton = Avatar::AttachBone(container);
    auto& avatar = container.AddComponent<Avatar>();
    avatar.SetSkinAttributes(_config->skin.value_or(""));
    avatar.SetFaceTexture(_config->face.value_or(""));
    avatar.SetAnimation(Model::Resource::AvatarAnimation::Load(property->animation.value_or("")));
    for (const std::string& id : _config->accessory) avatar.SetAccessory(id);

    // Scenes of one run stand 100 units apart, far from the preview.
    container.GetTransform().SetLocalPosition(glm::vec3(static_cast<float>(index * 100 + 200), 1000.0f, 0.0f));

    // Looked up after SetAnimation, since the clip the player then holds decides the scene's
    // length.
    _animation = Lumek::Ref<Lumek::Animation>(skeleton->GetComponent<Lumek::Animation>());
    const auto clip = _animation ? _animation->clip() : nullptr;
    if (!clip)
        throw Lumek::InvalidOperationException("Export: the skeleton of " + container.Name() +
                                               " plays no clip after SetAnimation");
    _clipLength = clip->length;
    maxFrames = FrameCount(clip->length, _config->duration);
    Log::InfoFormat("Animation> length: {0}, frames: {1}", clip->length, maxFrames);

    // Without an assembly, Deliver sends each frame straight to the writer.
    if (!_sticker.NeedsAssembly()) return;
    // The product is taken in 64 bits, as it can exceed 32. The limit of 2^28 pixels allows 256
    // frames of 1024x1024; a 257th is refused before any frame is rendered.
    if (_sticker.WaitsForAllFrames() &&
        std::int64_t{maxFrames} * property->width * property->height > MaxKeptPixels)
        throw Lumek::ArgumentException(Format("Export: entry {0} ({1}) would keep {2} frames of {3}x{4} until its "
                                              "last one to crop them; at most {5} pixels are kept",
                                              index, property->fileName, maxFrames, property->width,
                                              property->height, MaxKeptPixels));
    // The path callback holds this scene's address. That holds up because the scene owns the
    // assembly and can be neither copied nor moved.
    _assembly = std::make_unique<StickerAssembly>(
        _sticker, AnimationPath(), [this](std::int32_t frame) { return FramePath(frame); }, _config->duration);
}

void AvatarExport::ExportScene::SetFrame(std::int32_t frame) {
    Pose(frame);
    camera->Render();
}

void AvatarExport::ExportScene::Prepare() {
    // The engaged optional marks the work as done, even when no player was found, so repeated
    // calls cost nothing.
    if (_internalAnimations) return;
    _internalAnimations.emplace();
    for (auto* player : _container->GetComponentsInChildren<Lumek::Animation>())
        _internalAnimations->emplace_back(player);
    // Many frames are rendered within one engine frame: each render must
    // show the pose sampled just before it.
    for (auto* renderer : _container->GetComponentsInChildren<Lumek::SkinnedMeshRenderer>())
        renderer->forceMatrixRecalculationPerRender = true;
}

void AvatarExport::ExportScene::LeaveToRenderThread() { camera->enabled = false; }

void AvatarExport::ExportScene::Pose(std::int32_t frame) {
    // Covers callers that go straight to SetFrame; for render threads the pool has already called
    // Prepare, so this returns at once.
    Prepare();
    const float time = _timeCorrection.GetCorrectedTime(frame);
    for (const auto& player : *_internalAnimations) {
        // A player may have gone since Prepare collected it, and one without a clip is passed over
        // too.
        if (!player) continue;
        if (const auto clip = player->clip()) clip->SampleAnimation(player->GetSceneObject(), time);
    }
    _currentFrame = frame;
    // Posing goes on past the clip's end; this flag only makes CaptureFrame skip such a frame.
    _enabled = Writes(frame);
}

bool AvatarExport::ExportScene::Writes(std::int32_t frame) const {
    // The end is inclusive: a frame whose corrected time equals the clip length still gets a file.
    return _timeCorrection.GetCorrectedTime(frame) <= _clipLength;
}

Lumek::SceneObject& AvatarExport::ExportScene::Container() const { return *_container; }

// Relies on SetFrame having run just before, for the target's content as well as for _currentFrame
// and _enabled.
void AvatarExport::ExportScene::CaptureFrame(FrameWriter& writer) {
    if (!_enabled) return;
    Lumek::RenderTexture::SetActive(_target.get());
    Lumek::RenderTexture* active = Lumek::RenderTexture::active();
    // Made at the first captured frame and reused for later ones, as the target keeps its size.
    if (!_texture) _texture = std::make_shared<Lumek::Texture2D>(active->width(), active->height());
    _texture->ReadPixels(0, 0, active->width(), active->height(), 0, 0);
    _texture->Apply();
    Lumek::Image picture = _texture->Pixels();
    // Must come before Deliver, which expects straight alpha; on render threads SceneLane::Finish
    // does the same step.
    Lumek::Unpremultiply(picture);
    Deliver(_currentFrame, std::move(picture), writer);
}

void AvatarExport::ExportScene::Deliver(std::int32_t frame, Lumek::Image&& picture, FrameWriter& writer) {
    if (_assembly) {
        // The assembly got the sticker options when it was made, so the background below is laid
        // only under frames written one by one.
        _assembly->Add(frame, std::move(picture));
        return;
    }
    if (_sticker.background) Lumek::CompositeOver(picture, *_sticker.background);
    // May block until the writer's queue has room, and may throw the failure of an earlier write.
    writer.Write(FramePath(frame), std::move(picture));
}

void AvatarExport::ExportScene::FinishFrames(FrameWriter& writer) {
    if (_assembly) _assembly->Finish(writer);
}

std::string AvatarExport::ExportScene::AnimationPath() const {
    return _config->exportPath.value_or("") + Format("/{0}{1}", property->fileName, _sticker.Extension());
}

std::string AvatarExport::ExportScene::FramePath(std::int32_t frame) const {
    // File numbers start at 1 and grow past three digits when needed: frame 6 of "wave" ends in
    // wave007.png, frame 1233 in wave1234.png.
    return _config->exportPath.value_or("") + Format("/{0}{1:03}.png", property->fileName, frame + 1);
}

void AvatarExport::ExportScene::Destroy() {
    // A second call does nothing, so the objects are not handed to the engine twice.
    if (_destroyed) return;
    _destroyed = true;
    Log::Info("Destroy: " + _containerName);
    // Clearing leaves the optional engaged, so a later Prepare will not search the released
    // container.
    if (_internalAnimations) _internalAnimations->clear();
    _assembly.reset();
    Release();
}

// Also runs after a failed Compose, which may have stopped at any step, so each object is checked
// before it is destroyed.
void AvatarExport::ExportScene::Release() {
    if (auto container = _container.Lock()) Lumek::EngineObject::Destroy(container);
    if (_target) Lumek::EngineObject::Destroy(_target);
    if (_texture) Lumek::EngineObject::Destroy(_texture);
}

}  // namespace LumekAvatar
