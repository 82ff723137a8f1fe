#pragma once

#include "engine/image/Image.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Lumek {

enum class AnimatedFormat { WebP, Apng, Gif };

struct AnimationOptions {
    AnimatedFormat format = AnimatedFormat::WebP;
    // WebP only: none encodes losslessly; 0 to 100 encodes lossy colour
    // (with lossless alpha) at that quality.
    std::optional<int> quality;
};

// Writes an animation that loops for ever, frame by frame in display order.
// One encoder makes one file and belongs to one thread at a time.
class AnimatedImageEncoder {
public:
    // Throws ImageError for a canvas past the format's or the picture limits,
    // or a quality outside 0 to 100.
    static std::unique_ptr<AnimatedImageEncoder> Create(int width, int height, const AnimationOptions& options);

    virtual ~AnimatedImageEncoder() = default;

    // Appends a straight-alpha frame of the canvas size, shown for
    // `durationMs` (1 to 65535). Throws ImageError.
    virtual void Add(const Image& frame, int durationMs) = 0;
    // The whole file; the encoder takes no more frames. Throws ImageError
    // when no frame was added.
    virtual std::vector<std::uint8_t> Finish() = 0;
};

} // namespace Lumek
