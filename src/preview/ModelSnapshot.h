#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "engine/image/Image.h"
#include "engine/render/RenderThread.h"

namespace Lumek {
class AnimationClip;
class Camera;
class RenderDevice;
class RenderTexture;
class SceneObject;
struct ImportedModel;
}  // namespace Lumek

namespace LumekAvatar {

// What a model snapshot shows and at what size.
struct ModelSnapshotOptions {
    std::optional<std::string> clip;  // none: the model's first clip, if any
    float time = 0;                   // seconds into the clip, clamped to its length
    int width = 512;
    int height = 512;
};

// Draws a glTF model the way common glTF viewers frame it, so our skinning,
// animation and textures can be held against theirs: posed at `time` of the
// clip, unlit (base colour factor times base colour texture), on a
// transparent background, by a 30-degree (vertical) perspective camera on the
// model's front (the glTF +Z side) looking at the centre of the posed bounds,
// at the distance where the bounds grown by 10% just fill the view.
class ModelSnapshot {
public:
    static constexpr float FieldOfView = 30.0f;
    static constexpr float Margin = 1.1f;

    // The picture, top row first, straight (not premultiplied) alpha. Runs in
    // a player of its own. Throws ModelError for a file that is no usable
    // glTF model, ArgumentException for a clip the model does not have or a
    // model with nothing to draw.
    static Lumek::Image Render(std::span<const std::uint8_t> model, const std::string& name,
                               const ModelSnapshotOptions& options);

    // A copy of an imported model, drawn unlit, and the camera that frames
    // it. Copies stand alone: each can be posed and drawn on a thread of its
    // own.
    class Scene {
    public:
        Scene(const Lumek::SceneObject& model, int width, int height);
        ~Scene();
        Scene(const Scene&) = delete;
        Scene& operator=(const Scene&) = delete;

        // Poses the copy at `time` of `clip` (none: as imported) and aims the
        // camera at its posed bounds. Throws ArgumentException, naming
        // `name`, when nothing is drawn.
        void Pose(const Lumek::AnimationClip* clip, float time, const std::string& name);
        // Draws on the current player and reads the picture back.
        Lumek::Image Render();
        // Draws on a render thread; the picture read back is premultiplied
        // (Lumek::Unpremultiply makes it the one Render gives).
        void Render(Lumek::RenderThread::Drawing& drawing);
        // Makes the GPU objects a render thread draws, on the player's thread.
        void PrepareDraw(std::span<const std::unique_ptr<Lumek::RenderThread>> threads);

    private:
        std::shared_ptr<Lumek::SceneObject> _posed;
        std::shared_ptr<Lumek::SceneObject> _cameraObject;
        Lumek::Camera* _camera = nullptr;
        std::shared_ptr<Lumek::RenderTexture> _target;
    };

    // The clip named `wanted`, or the model's first (none without clips).
    // Throws ArgumentException, naming `name`, for a clip it does not have.
    static std::shared_ptr<Lumek::AnimationClip> ChosenClip(const Lumek::ImportedModel& model,
                                                            const std::string& name,
                                                            const std::optional<std::string>& wanted);
};

}  // namespace LumekAvatar
