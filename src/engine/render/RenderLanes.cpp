#include "engine/render/RenderLanes.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace Lumek {

namespace {

// Pictures of one lane read back or being read and not yet taken. Two let a
// thread draw one while the one before is read.
constexpr std::size_t PicturesAheadPerLane = 2;

// What the render threads and the calling thread share during a run.
struct Shared {
    struct LanePictures {
        std::deque<Image> ready;  // read back, in step order
        std::size_t reading = 0;  // being read back
    };

    explicit Shared(std::size_t lanes) : pictures(lanes) {}

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<LanePictures> pictures;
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

// The work of one render thread: lanes `first`, `first + stride`, ... step
// by step.
class ThreadWork {
public:
    ThreadWork(Shared& shared, std::span<RenderLane* const> lanes, std::size_t first, std::size_t stride,
               std::int32_t steps)
        : _shared(shared), _lanes(lanes), _first(first), _stride(stride), _steps(steps) {}

    void operator()(RenderThread::Drawing& drawing) {
        try {
            for (std::int32_t step = 0; step < _steps; ++step)
                for (std::size_t lane = _first; lane < _lanes.size(); lane += _stride)
                    if (_lanes[lane]->Gives(step) && !DrawStep(drawing, lane, step)) return;
            FinishReads(drawing);
        } catch (...) {
            {
                std::lock_guard lock(_shared.mutex);
                if (!_shared.failure) _shared.failure = std::current_exception();
                _shared.cancelled = true;
            }
            _shared.changed.notify_all();
        }
    }

private:
    // False when the run was cancelled.
    bool DrawStep(RenderThread::Drawing& drawing, std::size_t lane, std::int32_t step) {
        if (!WaitForRoom(drawing, lane)) return false;
        const std::size_t pending = drawing.PendingReads();
        _lanes[lane]->Draw(step, drawing);
        if (drawing.PendingReads() != pending + 1)
            throw std::logic_error("A render lane drew no picture, or more than one, for a step that gives one");
        _reading.push_back(lane);
        // The picture before is read while this one is drawn.
        while (drawing.PendingReads() > 1) FinishRead(drawing);
        return true;
    }

    bool WaitForRoom(RenderThread::Drawing& drawing, std::size_t lane) {
        const auto full = [&] {
            const Shared::LanePictures& pictures = _shared.pictures[lane];
            return pictures.ready.size() + pictures.reading >= PicturesAheadPerLane;
        };
        {
            std::lock_guard lock(_shared.mutex);
            if (_shared.cancelled) return false;
            if (!full()) {
                ++_shared.pictures[lane].reading;
                return true;
            }
        }
        // Every picture this thread holds goes out before it waits, so the one
        // the calling thread waits for is never among them.
        FinishReads(drawing);
        std::unique_lock lock(_shared.mutex);
        _shared.changed.wait(lock, [&] { return _shared.cancelled || !full(); });
        if (_shared.cancelled) return false;
        ++_shared.pictures[lane].reading;
        return true;
    }

    void FinishRead(RenderThread::Drawing& drawing) {
        const std::size_t lane = _reading.front();
        _reading.pop_front();
        Image picture = drawing.FinishRead(_lanes[lane]->Buffer());
        _lanes[lane]->Finish(picture);
        {
            std::lock_guard lock(_shared.mutex);
            Shared::LanePictures& pictures = _shared.pictures[lane];
            --pictures.reading;
            pictures.ready.push_back(std::move(picture));
        }
        _shared.changed.notify_all();
    }

    void FinishReads(RenderThread::Drawing& drawing) {
        while (!_reading.empty()) FinishRead(drawing);
    }

    Shared& _shared;
    std::span<RenderLane* const> _lanes;
    const std::size_t _first;
    const std::size_t _stride;
    const std::int32_t _steps;
    std::deque<std::size_t> _reading;  // the lane of each read pending, oldest first
};

}  // namespace

std::int32_t RenderLanes::Run(std::span<const std::unique_ptr<RenderThread>> threads,
                              std::span<RenderLane* const> lanes, std::int32_t steps, const Take& take,
                              const std::function<bool()>& stop, const std::function<void(std::int32_t)>& stepped) {
    if (threads.empty()) throw std::invalid_argument("RenderLanes::Run needs a render thread");
    const std::size_t used = std::min(threads.size(), lanes.size());
    Shared shared(lanes.size());
    for (std::size_t thread = 0; thread < used; ++thread)
        threads[thread]->Post(ThreadWork(shared, lanes, thread, used, steps));

    std::int32_t done = 0;
    std::exception_ptr failure;
    try {
        for (; done < steps && !(stop && stop()); ++done) {
            for (std::size_t lane = 0; lane < lanes.size(); ++lane) {
                if (!lanes[lane]->Gives(done)) continue;
                Image picture;
                {
                    std::unique_lock lock(shared.mutex);
                    Shared::LanePictures& pictures = shared.pictures[lane];
                    shared.changed.wait(lock, [&] { return shared.failure || !pictures.ready.empty(); });
                    if (shared.failure) std::rethrow_exception(shared.failure);
                    picture = std::move(pictures.ready.front());
                    pictures.ready.pop_front();
                }
                shared.changed.notify_all();
                take(lane, done, std::move(picture));
            }
            if (stepped) stepped(done + 1);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The lanes stay untouched by the threads from here on.
    shared.Cancel();
    for (std::size_t thread = 0; thread < used; ++thread) threads[thread]->Wait();
    if (failure) std::rethrow_exception(failure);
    return done;
}

}  // namespace Lumek
