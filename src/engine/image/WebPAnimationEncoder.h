#pragma once

#include "engine/image/AnimatedImageEncoder.h"

#include <webp/encode.h>

struct WebPAnimEncoder;

namespace Lumek {

// Animated WebP through libwebp's WebPAnimEncoder, which stores each frame as
// the rectangle that changed since the one before.
class WebPAnimationEncoder final : public AnimatedImageEncoder {
public:
    // Lossless effort: method 2 of 0 to 6 gives files within 2% of method 4
    // in half its time on avatar frames (docs/export.md).
    static constexpr int LosslessMethod = 2;
    static constexpr int LossyMethod = 4;

    WebPAnimationEncoder(int width, int height, std::optional<int> quality);
    ~WebPAnimationEncoder() override;

    void Add(const Image& frame, int durationMs) override;
    std::vector<std::uint8_t> Finish() override;

private:
    [[noreturn]] void Fail(const char* what) const;

    int _width;
    int _height;
    WebPAnimEncoder* _encoder = nullptr;
    WebPConfig _config;
    int _timestampMs = 0;
    int _frames = 0;
};

} // namespace Lumek
