#include "export/SceneRenderPool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderThread.h"
#include "export/ExportScene.h"
#include "export/FrameWriter.h"

namespace LumekAvatar {

namespace {

// Frames of one scene read back or being read and not yet queued on the
// writer. Two let a thread draw one frame while the one before is read.
constexpr std::size_t FramesAheadPerScene = 2;

// What the render threads and the main thread share during a run.
struct Run {
    struct SceneFrames {
        std::deque<Lumek::Image> ready;  // read back, in frame order
        std::size_t reading = 0;         // being read back
    };

    explicit Run(std::size_t scenes) : frames(scenes) {}

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<SceneFrames> frames;
    bool cancelled = false;
    std::exception_ptr failure;

    void Cancel() {
        {
            std::lock_guard lock(mutex);
            cancelled = true;
        }
        changed.notify_all();
    }
};

// The work of one render thread: the scenes `first`, `first + stride`, ...
// frame index by frame index.
class ThreadWork {
public:
    ThreadWork(Run& run, std::span<const std::unique_ptr<SceneRenderPool::Scene>> scenes, std::size_t first,
               std::size_t stride, std::int32_t maxFrames)
        : _run(run), _scenes(scenes), _first(first), _stride(stride), _maxFrames(maxFrames) {}

    void operator()(Lumek::RenderThread::Drawing& drawing) {
        try {
            for (std::int32_t frame = 0; frame < _maxFrames; ++frame)
                for (std::size_t index = _first; index < _scenes.size(); index += _stride)
                    if (!RenderFrame(drawing, index, frame)) return;
            FinishReads(drawing);
        } catch (...) {
            {
                std::lock_guard lock(_run.mutex);
                if (!_run.failure) _run.failure = std::current_exception();
                _run.cancelled = true;
            }
            _run.changed.notify_all();
        }
    }

private:
    // False when the run was cancelled.
    bool RenderFrame(Lumek::RenderThread::Drawing& drawing, std::size_t index, std::int32_t frame) {
        SceneRenderPool::Scene& scene = *_scenes[index];
        scene.Pose(frame);
        if (!scene.Writes(frame)) return !Cancelled();
        if (!WaitForRoom(drawing, index)) return false;
        drawing.Render(*scene.camera, scene.Container());
        _reading.push_back(index);
        // The frame before is read while this one is drawn.
        while (drawing.PendingReads() > 1) FinishRead(drawing);
        return true;
    }

    bool WaitForRoom(Lumek::RenderThread::Drawing& drawing, std::size_t index) {
        const auto full = [&] {
            const Run::SceneFrames& frames = _run.frames[index];
            return frames.ready.size() + frames.reading >= FramesAheadPerScene;
        };
        {
            std::lock_guard lock(_run.mutex);
            if (_run.cancelled) return false;
            if (!full()) {
                ++_run.frames[index].reading;
                return true;
            }
        }
        // Every frame this thread holds goes to the main thread before it
        // waits, so the frame the main thread waits for is never among them.
        FinishReads(drawing);
        std::unique_lock lock(_run.mutex);
        _run.changed.wait(lock, [&] { return _run.cancelled || !full(); });
        if (_run.cancelled) return false;
        ++_run.frames[index].reading;
        return true;
    }

    void FinishRead(Lumek::RenderThread::Drawing& drawing) {
        Lumek::Image picture = drawing.FinishRead();
        const std::size_t index = _reading.front();
        _reading.pop_front();
        {
            std::lock_guard lock(_run.mutex);
            Run::SceneFrames& frames = _run.frames[index];
            --frames.reading;
            frames.ready.push_back(std::move(picture));
        }
        _run.changed.notify_all();
    }

    void FinishReads(Lumek::RenderThread::Drawing& drawing) {
        while (!_reading.empty()) FinishRead(drawing);
    }

    bool Cancelled() {
        std::lock_guard lock(_run.mutex);
        return _run.cancelled;
    }

    Run& _run;
    std::span<const std::unique_ptr<SceneRenderPool::Scene>> _scenes;
    const std::size_t _first;
    const std::size_t _stride;
    const std::int32_t _maxFrames;
    std::deque<std::size_t> _reading;  // the scene of each read pending, oldest first
};

}  // namespace

SceneRenderPool::SceneRenderPool(unsigned threads) : _maxThreads(std::max(1u, threads)) {}

SceneRenderPool::~SceneRenderPool() = default;

unsigned SceneRenderPool::ThreadsFor(std::size_t scenes) const {
    return static_cast<unsigned>(std::min<std::size_t>(_maxThreads, scenes));
}

std::int32_t SceneRenderPool::Render(std::span<const std::unique_ptr<Scene>> scenes, std::int32_t maxFrames,
                                     FrameWriter& writer, const std::function<bool()>& stop,
                                     const std::function<void(std::int32_t)>& rendered) {
    const unsigned threads = ThreadsFor(scenes.size());
    Lumek::RenderDevice& device = Lumek::RenderSystem::Current().Device();
    while (_threads.size() < threads) _threads.push_back(std::make_unique<Lumek::RenderThread>(device));
    // Everything the threads draw is on the GPU before they start.
    for (const auto& scene : scenes) {
        scene->Prepare();
        Lumek::RenderThread::PrepareDraw(device, *scene->camera, scene->Container());
    }
    Lumek::RenderThread::PublishUploads(device);

    Run run(scenes.size());
    for (unsigned thread = 0; thread < threads; ++thread)
        _threads[thread]->Post(ThreadWork(run, scenes, thread, threads, maxFrames));

    std::int32_t processedFrames = 0;
    std::exception_ptr failure;
    try {
        for (; processedFrames < maxFrames && !stop(); ++processedFrames) {
            for (std::size_t index = 0; index < scenes.size(); ++index) {
                if (!scenes[index]->Writes(processedFrames)) continue;
                Lumek::Image picture;
                {
                    std::unique_lock lock(run.mutex);
                    Run::SceneFrames& frames = run.frames[index];
                    run.changed.wait(lock, [&] { return run.failure || !frames.ready.empty(); });
                    if (run.failure) std::rethrow_exception(run.failure);
                    picture = std::move(frames.ready.front());
                    frames.ready.pop_front();
                }
                run.changed.notify_all();
                writer.Write(scenes[index]->FramePath(processedFrames), picture);
            }
            if (rendered) rendered(processedFrames + 1);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The scenes stay untouched by the threads from here on.
    run.Cancel();
    for (unsigned thread = 0; thread < threads; ++thread) _threads[thread]->Wait();
    if (failure) std::rethrow_exception(failure);
    return processedFrames;
}

}  // namespace LumekAvatar
