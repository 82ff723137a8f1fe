/*
 * Turns a glTF model into a numbered run of pictures by dealing the frames out in turn to several
 * render threads. The calling thread imports the model, picks the clip, fixes the frame count and
 * prepares one posed copy per thread; only then are the lanes run. A lane finds its frame numbers
 * from its own index and the lane count, so no shared counter is needed.
 */
#include "preview/ModelSequence.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/assets/GltfReader.h"
#include "engine/assets/ModelImporter.h"
#include "engine/image/PremultipliedAlpha.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Player.h"
#include "engine/platform/Cores.h"
#include "engine/render/RenderLanes.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderThread.h"
#include "preview/ModelSnapshot.h"

namespace LumekAvatar {

namespace {

// One render thread's share of the frames: index lane, lane + lanes, ...,
// drawn on a copy of the model of its own. Step s is frame s x lanes + lane.
class SnapshotLane final : public Lumek::RenderLane {
public:
    // The clip and the name are kept as a pointer and a reference, so both must outlive the lane;
    // Render holds them until its lanes are gone.
    SnapshotLane(const Lumek::ImportedModel& model, const Lumek::AnimationClip* clip, const std::string& name,
                 const ModelSequenceOptions& options, std::int32_t lane, std::int32_t lanes, std::int32_t count)
        : _scene(*model.root, options.width, options.height),
          _clip(clip),
          _name(name),
          _everyMs(options.everyMs),
          _lane(lane),
          _lanes(lanes),
          _count(count) {}

    // With 3 lanes, step 2 of lane 1 is frame 2 x 3 + 1 = 7.
    std::int32_t Frame(std::int32_t step) const { return step * _lanes + _lane; }
    // Turns false in the last step for lanes past the remainder: 10 frames on 4 lanes end with
    // frames 8 and 9, and lanes 2 and 3 sit out.
    bool Gives(std::int32_t step) const override { return Frame(step) < _count; }
    void Draw(std::int32_t step, Lumek::RenderThread::Drawing& drawing) override {
        _scene.Pose(_clip, ModelSequence::TimeOf(Frame(step), _everyMs), _name);
        _scene.Render(drawing);
    }
    void Finish(Lumek::Image& picture) override { Lumek::Unpremultiply(picture); }
    ModelSnapshot::Scene& Scene() { return _scene; }

private:
    ModelSnapshot::Scene _scene;
    const Lumek::AnimationClip* _clip;
    const std::string& _name;
    const std::int32_t _everyMs;
    const std::int32_t _lane;
    const std::int32_t _lanes;
    const std::int32_t _count;
};

}  // namespace

// Worked out from the index instead of adding up intervals, so rounding errors do not pile up
// along the sequence.
float ModelSequence::TimeOf(std::int64_t index, std::int32_t everyMs) {
    // One correctly rounded division, as reading the decimal time would give.
    return static_cast<float>(index * everyMs) / 1000.0f;
}

std::int64_t ModelSequence::FrameCount(float seconds, std::int32_t everyMs) {
    if (everyMs < 1)
        throw Lumek::ArgumentException("The frame interval must be 1 millisecond or more, not " +
                                       std::to_string(everyMs));
    if (!std::isfinite(seconds) || seconds < 0)
        throw Lumek::ArgumentException("A sequence cannot run for " + std::to_string(seconds) + " seconds");
    // The 1 counts the frame at time 0, so 0 seconds still give one frame. The floor is a first
    // guess: 0.7 as a float lies just below 0.7, so at 100 ms it gives 6 + 1 = 7, and the second
    // loop raises that to 8 because TimeOf(7) equals the same float.
    std::int64_t count = static_cast<std::int64_t>(std::floor(static_cast<double>(seconds) * 1000.0 / everyMs)) + 1;
    // The rounding of the float times decides at the edge.
    while (count > 1 && TimeOf(count - 1, everyMs) > seconds) --count;
    while (TimeOf(count, everyMs) <= seconds) ++count;
    return count;
}

std::int32_t ModelSequence::Render(std::span<const std::uint8_t> bytes, const std::string& name,
                                   const ModelSequenceOptions& options, const std::function<void(Frame&&)>& frame) {
    Lumek::Player player;
    const Lumek::ImportedModel model = Lumek::ModelImporter::Import(Lumek::ReadGltf(bytes, name), name);
    const auto clip = ModelSnapshot::ChosenClip(model, name, options.clip);
    const float seconds = options.seconds.value_or(clip ? clip->length : 0.0f);
    const std::int64_t frames = FrameCount(seconds, options.everyMs);
    if (frames > std::numeric_limits<std::int32_t>::max())
        throw Lumek::ArgumentException("A sequence of " + std::to_string(frames) + " frames is too long");
    const auto count = static_cast<std::int32_t>(frames);

    const unsigned cores = options.threads > 0 ? options.threads : Lumek::UsableCores();
    // No more lanes than frames, so that none is idle from the start: 8 cores and 3 frames give 3
    // lanes.
    const auto lanes = static_cast<std::int32_t>(std::min<std::int64_t>(cores, count));
    Lumek::RenderSystem& system = Lumek::RenderSystem::Current();
    std::vector<std::unique_ptr<Lumek::RenderThread>> threads;
    std::vector<std::unique_ptr<SnapshotLane>> shares;
    std::vector<Lumek::RenderLane*> order;
    // All threads exist before the first lane is prepared, because PrepareDraw takes the whole
    // set.
    for (std::int32_t lane = 0; lane < lanes; ++lane)
        threads.push_back(std::make_unique<Lumek::RenderThread>(
            Lumek::RenderThread::DeviceFor(system, static_cast<std::size_t>(lane))));
    for (std::int32_t lane = 0; lane < lanes; ++lane) {
        shares.push_back(std::make_unique<SnapshotLane>(model, clip.get(), name, options, lane, lanes, count));
        // The first pose checks that there is something to draw, on this thread.
        shares.back()->Scene().Pose(clip.get(), 0.0f, name);
        shares.back()->Scene().PrepareDraw(threads);
        order.push_back(shares.back().get());
    }
    Lumek::RenderThread::PublishUploads(threads, system.Device());

    // Rounded up so that a partly filled last step still runs: 10 frames on 4 lanes give 13 / 4 =
    // 3 steps.
    const std::int32_t steps = (count + lanes - 1) / lanes;
    Lumek::RenderLanes::Run(threads, order, steps, [&](std::size_t lane, std::int32_t step, Lumek::Image&& picture) {
        frame(Frame{shares[lane]->Frame(step), count, clip ? clip->Name() : std::string(), std::move(picture)});
    });
    return count;
}

}  // namespace LumekAvatar
