#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "engine/image/Image.h"

namespace LumekAvatar {

// Which snapshots a sequence takes and at what size.
struct ModelSequenceOptions {
    std::optional<std::string> clip;  // none: the model's first clip, if any
    std::int32_t everyMs = 100;       // from one frame to the next, 1 or more
    // Frames run up to this time; none: up to the clip's length (0 without clips).
    std::optional<float> seconds;
    int width = 512;
    int height = 512;
    unsigned threads = 0;  // render threads; 0: one per core this process may use
};

// Snapshots of a glTF model at times 0, every, 2 every, ... up to the clip's
// length (or the seconds asked for), each the very picture ModelSnapshot
// gives at that time, drawn on render threads (a posed copy of the model on
// each), read back while the next is drawn, and handed out in order.
class ModelSequence {
public:
    struct Frame {
        std::int32_t index = 0;  // from 0
        std::int32_t count = 0;  // frames in the sequence
        std::string clip;        // the clip's name; empty without one
        Lumek::Image picture;    // straight alpha
    };

    // Frame `index`'s time in seconds: index x every ms, as the nearest
    // float, so it equals the time a snapshot is asked for in decimal.
    static float TimeOf(std::int64_t index, std::int32_t everyMs);
    // The frames whose time lies within `seconds`. Throws ArgumentException
    // for an interval below 1 ms or a negative or non-finite time.
    static std::int64_t FrameCount(float seconds, std::int32_t everyMs);

    // Draws every frame and hands each to `frame` on the calling thread, in
    // order; gives the frame count. Throws as ModelSnapshot::Render does, and
    // for a frame count beyond 32-bit.
    static std::int32_t Render(std::span<const std::uint8_t> model, const std::string& name,
                               const ModelSequenceOptions& options, const std::function<void(Frame&&)>& frame);
};

}  // namespace LumekAvatar
