#include "engine/render/RenderLanes.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

namespace Lumek {

namespace {

// Pictures of one lane read back or being read and not yet taken. Three let
// a lane be drawn on one thread while two threads wait for its pictures
// before.
constexpr std::size_t PicturesAheadPerLane = 3;

// What the render threads and the calling thread share during a run.
struct Shared {
    struct LaneState {
        std::int32_t next = 0;            // the next step to draw
        bool drawing = false;             // a thread is posing and drawing it
        std::map<std::int32_t, Image> ready;  // read back, by step
        std::size_t reading = 0;          // being read back
    };

    Shared(std::span<RenderLane* const> lanes, std::int32_t steps) : lanes(lanes), steps(steps), state(lanes.size()) {
        for (std::size_t lane = 0; lane < lanes.size(); ++lane) state[lane].next = NextGiven(lane, 0);
    }

    // The first step from `from` on at which `lane` gives a picture, or steps.
    std::int32_t NextGiven(std::size_t lane, std::int32_t from) const {
        while (from < steps && !lanes[lane]->Gives(from)) ++from;
        return from;
    }

    const std::span<RenderLane* const> lanes;
    const std::int32_t steps;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<LaneState> state;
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

// The work of one render thread: whichever lane is free and has the earliest
// step left, a step at a time, until every lane is drawn.
class ThreadWork {
public:
    explicit ThreadWork(Shared& shared) : _shared(shared) {}

    void operator()(RenderThread::Drawing& drawing) {
        try {
            while (const auto claimed = Claim(drawing)) DrawStep(drawing, claimed->lane, claimed->step);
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
    struct Step {
        std::size_t lane;
        std::int32_t step;
    };

    // The lane no thread draws, with room for a picture, whose next step is
    // the earliest (in the order the calling thread takes them). Marks it
    // drawn by this thread. Nothing when every lane is done or the run was
    // cancelled.
    std::optional<Step> Claim(RenderThread::Drawing& drawing) {
        std::unique_lock lock(_shared.mutex);
        for (;;) {
            if (_shared.cancelled) return std::nullopt;
            std::optional<std::size_t> best;
            bool left = false;
            for (std::size_t lane = 0; lane < _shared.state.size(); ++lane) {
                const Shared::LaneState& state = _shared.state[lane];
                if (state.next >= _shared.steps) continue;
                left = true;
                const bool free =
                    !state.drawing && state.ready.size() + state.reading < PicturesAheadPerLane;
                if (free && (!best || state.next < _shared.state[*best].next)) best = lane;
            }
            if (best) {
                Shared::LaneState& state = _shared.state[*best];
                state.drawing = true;
                ++state.reading;
                return Step{*best, state.next};
            }
            if (!left) return std::nullopt;
            // Every picture this thread holds goes out before it waits, so the
            // one the calling thread waits for is never among them.
            if (!_reading.empty()) {
                lock.unlock();
                FinishReads(drawing);
                lock.lock();
                continue;
            }
            _shared.changed.wait(lock);
        }
    }

    void DrawStep(RenderThread::Drawing& drawing, std::size_t lane, std::int32_t step) {
        const std::size_t pending = drawing.PendingReads();
        // Once the draws are issued another thread may pose the lane for its
        // next step, while this one waits for the drawing to be readable.
        bool released = false;
        const auto release = [&] {
            released = true;
            const std::int32_t next = _shared.NextGiven(lane, step + 1);
            {
                std::lock_guard lock(_shared.mutex);
                Shared::LaneState& state = _shared.state[lane];
                state.drawing = false;
                state.next = next;
            }
            _shared.changed.notify_all();
        };
        drawing.WhenIssued(release);
        _shared.lanes[lane]->Draw(step, drawing);
        drawing.WhenIssued(nullptr);
        if (drawing.PendingReads() != pending + 1)
            throw std::logic_error("A render lane drew no picture, or more than one, for a step that gives one");
        _reading.push_back(Step{lane, step});
        if (!released) release();
        // The picture before is read while the next one is drawn.
        while (drawing.PendingReads() > 1) FinishRead(drawing);
    }

    void FinishRead(RenderThread::Drawing& drawing) {
        const Step read = _reading.front();
        _reading.pop_front();
        Image picture = drawing.FinishRead(_shared.lanes[read.lane]->Buffer());
        _shared.lanes[read.lane]->Finish(picture);
        {
            std::lock_guard lock(_shared.mutex);
            Shared::LaneState& state = _shared.state[read.lane];
            --state.reading;
            state.ready.emplace(read.step, std::move(picture));
        }
        _shared.changed.notify_all();
    }

    void FinishReads(RenderThread::Drawing& drawing) {
        while (!_reading.empty()) FinishRead(drawing);
    }

    Shared& _shared;
    std::deque<Step> _reading;  // each read pending, oldest first
};

}  // namespace

std::int32_t RenderLanes::Run(std::span<const std::unique_ptr<RenderThread>> threads,
                              std::span<RenderLane* const> lanes, std::int32_t steps, const Take& take,
                              const std::function<bool()>& stop, const std::function<void(std::int32_t)>& stepped) {
    if (threads.empty()) throw std::invalid_argument("RenderLanes::Run needs a render thread");
    const std::size_t used = threads.size();
    Shared shared(lanes, steps);
    for (std::size_t thread = 0; thread < used; ++thread) threads[thread]->Post(ThreadWork(shared));

    std::int32_t done = 0;
    std::exception_ptr failure;
    try {
        for (; done < steps && !(stop && stop()); ++done) {
            for (std::size_t lane = 0; lane < lanes.size(); ++lane) {
                if (!lanes[lane]->Gives(done)) continue;
                Image picture;
                {
                    std::unique_lock lock(shared.mutex);
                    auto& ready = shared.state[lane].ready;
                    shared.changed.wait(lock, [&] { return shared.failure || ready.contains(done); });
                    if (shared.failure) std::rethrow_exception(shared.failure);
                    auto taken = ready.extract(done);
                    picture = std::move(taken.mapped());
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
