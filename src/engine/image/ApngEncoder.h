#pragma once

#include "engine/image/AnimatedImageEncoder.h"
#include "engine/image/PngEncoder.h"

namespace Lumek {

// Animated PNG on our PNG writer: the first frame is the file's default
// picture (IDAT), every later one only the rectangle that changed since the
// frame before (fcTL and fdAT, drawn over it without blending), so the
// pictures decoded are exactly the frames given.
class ApngEncoder final : public AnimatedImageEncoder {
public:
    ApngEncoder(int width, int height);

    void Add(const Image& frame, int durationMs) override;
    std::vector<std::uint8_t> Finish() override;

private:
    int _width;
    int _height;
    PngEncoder _png;
    Image _previous;
    std::vector<std::uint8_t> _frameChunks;  // every frame's fcTL and data chunks so far
    std::uint32_t _sequence = 0;             // fcTL and fdAT share one numbering
    std::uint32_t _frames = 0;
};

} // namespace Lumek
