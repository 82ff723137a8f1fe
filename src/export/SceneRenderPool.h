#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "export/AvatarExport.h"

namespace Lumek {
class RenderThread;
}

namespace LumekAvatar {

class FrameWriter;

// Renders the scenes of an export run on render threads, each scene on one
// thread that poses it, draws it on the thread's own GL context and reads
// its frames back, while the main thread hands the frames to the writer in
// the order one thread rendering everything would: frame index by frame
// index, scenes in request order. So the files, their bytes and the order of
// writes to one path are those of the main thread rendering alone.
class SceneRenderPool {
public:
    using Scene = AvatarExport::ExportScene;

    // At most `threads` render threads, made at the first run that needs them.
    explicit SceneRenderPool(unsigned threads);
    ~SceneRenderPool();
    SceneRenderPool(const SceneRenderPool&) = delete;
    SceneRenderPool& operator=(const SceneRenderPool&) = delete;

    // The render threads a run of `scenes` uses: two per scene, at most the
    // pool's size, and fewer (not below two) when their targets would hold
    // more than a budget at the run's largest frame size. 1 (none) when the
    // pool has one thread.
    unsigned ThreadsFor(std::span<const std::unique_ptr<Scene>> scenes) const;

    // Renders frame indices 0 to maxFrames - 1 of every scene and queues the
    // frames within each scene's clip on `writer`. Before each frame index
    // `stop` may end the run; `rendered` is told the count after each.
    // Returns the frame indices rendered. A failure on any thread stops
    // every thread and is passed on once none touches the scenes any more.
    std::int32_t Render(std::span<const std::unique_ptr<Scene>> scenes, std::int32_t maxFrames,
                        FrameWriter& writer, const std::function<bool()>& stop,
                        const std::function<void(std::int32_t)>& rendered);

private:
    const unsigned _maxThreads;
    std::vector<std::unique_ptr<Lumek::RenderThread>> _threads;
    std::uint64_t _threadsDevice = 0;  // the device the threads' contexts share with
};

}  // namespace LumekAvatar
