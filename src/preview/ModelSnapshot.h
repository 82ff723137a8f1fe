#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/image/Image.h"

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
};

}  // namespace LumekAvatar
