#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "engine/render/gl/GlTypes.h"
#include "engine/render/gl/OutsideFill.h"

namespace Lumek::Gl {

class GlRenderTarget;

// Reads render targets back without stalling the drawing: Start copies the
// target into a pixel buffer and sets a fence, and returns at once; Finish
// waits for the oldest copy's fence and hands its pixels out. Drawing the
// next picture can go on between the two. Reads finish in the order they
// started. The current context must be the one that made the reader.
class GlPixelReader {
public:
    GlPixelReader() = default;
    ~GlPixelReader();
    GlPixelReader(const GlPixelReader&) = delete;
    GlPixelReader& operator=(const GlPixelReader&) = delete;

    // Queues reading what `target` holds now (it is resolved first); of a
    // target resolved only inside a rectangle, that rectangle alone.
    void Start(GlRenderTarget& target);
    // Reads started and not finished yet.
    std::size_t Pending() const { return _pending.size(); }
    // Waits for the oldest pending read and writes its picture into `rgba`
    // (resized to width * height * 4 bytes, top row first); gives its size.
    // Throws GlError when nothing is pending or the buffer cannot be mapped.
    void FinishOldest(std::vector<std::uint8_t>& rgba, int& width, int& height);

private:
    struct Read {
        GlId buffer = 0;
        std::size_t capacity = 0;
        void* fence = nullptr;  // GLsync
        int width = 0;
        int height = 0;
        std::optional<OutsideFill> outside;  // only its rectangle was read
    };

    std::deque<Read> _pending;
    std::vector<Read> _spare;  // buffers of finished reads, to reuse
};

}  // namespace Lumek::Gl
