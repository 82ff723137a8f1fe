#pragma once

#include "engine/image/AnimatedImageEncoder.h"

#include <cstdint>
#include <vector>

struct GifFileType;

namespace Lumek {

// Animated GIF through giflib. Each frame gets its own palette of up to 256
// colours from libimagequant (without dithering, which would shimmer from
// frame to frame). GIF has one-bit transparency: a pixel whose alpha is below
// AlphaThreshold is transparent, every other one is drawn opaque. Every frame
// covers the whole canvas and clears it when its time is up, so transparent
// parts show what lies behind the animation, not the frame before. Delays
// are whole hundredths of a second: each frame gets the hundredths its end
// time rounds to minus those already given out, so a run of 33 ms frames
// shows 3, 4, 3, 3, 4, 3 ... and the whole stays on time.
class GifEncoder final : public AnimatedImageEncoder {
public:
    static constexpr int AlphaThreshold = 128;

    GifEncoder(int width, int height);
    ~GifEncoder() override;

    void Add(const Image& frame, int durationMs) override;
    std::vector<std::uint8_t> Finish() override;

    // The delay in hundredths of a second of a frame that starts `startMs`
    // into the animation and lasts `durationMs`.
    static int DelayCentiseconds(long long startMs, int durationMs);

private:
    [[noreturn]] void Fail(const char* what, int error) const;
    static int Write(GifFileType* gif, const std::uint8_t* bytes, int size);

    int _width;
    int _height;
    std::vector<std::uint8_t> _file;
    GifFileType* _gif = nullptr;
    long long _elapsedMs = 0;
    int _frames = 0;
};

} // namespace Lumek
