#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/image/Image.h"
#include "engine/render/RenderThread.h"

namespace Lumek {

// One sequence of pictures drawn on a render thread, step by step: a scene
// of an export (a step is a frame index), or one thread's share of a
// sequence of snapshots.
class RenderLane {
public:
    virtual ~RenderLane() = default;
    // Whether step `step` gives a picture. Called on any thread; must depend
    // on the step alone.
    virtual bool Gives(std::int32_t step) const = 0;
    // On a render thread, for each step that gives a picture, in step order:
    // poses what the lane shows and draws it with one drawing.Render.
    virtual void Draw(std::int32_t step, RenderThread::Drawing& drawing) = 0;
    // On a render thread, once the picture is read back.
    virtual void Finish(Image& /*picture*/) {}
    // On the lane's render thread: memory to read the lane's next picture
    // into, such as the buffer of a picture already used up; the picture's
    // bytes replace what it holds. Empty: the picture gets a new buffer.
    virtual std::vector<std::uint8_t> Buffer() { return {}; }
};

// Runs lanes on render threads and hands their pictures to the calling thread
// in the order one thread doing everything would: step by step, lanes in
// order. Each step of a lane is drawn on whichever thread is free, the
// earliest steps first, and one thread at a time poses and draws a lane, so
// what a lane draws must be on the devices of every thread. A lane keeps at
// most two pictures read back or being read, so memory stays bounded however
// far the threads could run ahead.
class RenderLanes {
public:
    using Take = std::function<void(std::size_t lane, std::int32_t step, Image&& picture)>;

    // Steps 0 to steps - 1. Before each step `stop` may end the run (empty:
    // never); `stepped` is told the steps done after each (may be empty).
    // Returns the steps done. A failure on a thread, or one `take` throws,
    // stops every thread and is passed on once no thread touches a lane.
    static std::int32_t Run(std::span<const std::unique_ptr<RenderThread>> threads,
                            std::span<RenderLane* const> lanes, std::int32_t steps, const Take& take,
                            const std::function<bool()>& stop = {},
                            const std::function<void(std::int32_t)>& stepped = {});
};

}  // namespace Lumek
