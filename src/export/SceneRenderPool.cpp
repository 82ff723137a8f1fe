#include "export/SceneRenderPool.h"

#include <algorithm>

#include "engine/image/PremultipliedAlpha.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderLanes.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/RenderThread.h"
#include "export/ExportScene.h"
#include "export/FrameWriter.h"

namespace LumekAvatar {

namespace {

// A scene drawn on a render thread: posed at every frame index, drawn at
// those within its clip.
class SceneLane final : public Lumek::RenderLane {
public:
    SceneLane(SceneRenderPool::Scene& scene, FrameWriter& writer) : _scene(scene), _writer(writer) {}

    bool Gives(std::int32_t frame) const override { return _scene.Writes(frame); }
    // On the render thread, so the threads share the turn to straight alpha.
    void Finish(Lumek::Image& picture) override { Lumek::Unpremultiply(picture); }
    // The buffers of written frames come back for the next ones.
    std::vector<std::uint8_t> Buffer() override { return _writer.TakeSpareBuffer(); }
    void Draw(std::int32_t frame, Lumek::RenderThread::Drawing& drawing) override {
        _scene.Pose(frame);
        drawing.Render(*_scene.camera, _scene.Container());
    }

private:
    SceneRenderPool::Scene& _scene;
    FrameWriter& _writer;
};

}  // namespace

SceneRenderPool::SceneRenderPool(unsigned threads) : _maxThreads(std::max(1u, threads)) {}

SceneRenderPool::~SceneRenderPool() = default;

namespace {

// What the render threads' targets of a run may hold at once, each thread a
// target of the run's largest frame: at 1024x1024 with four samples one
// holds 36 MiB, so a run of such frames takes two threads (one for each of
// the driver's rasterizers, where it gives two), and smaller frames one a scene.
constexpr std::size_t TargetBudgetBytes = std::size_t{80} << 20;

std::size_t TargetBytes(const Lumek::RenderTexture& target) {
    const auto pixels = static_cast<std::size_t>(target.width()) * static_cast<std::size_t>(target.height());
    const auto samples = static_cast<std::size_t>(std::max(1, target.antiAliasing()));
    // Colour and depth per sample, and the resolved colour.
    return pixels * (samples * 8 + 4);
}

}  // namespace

unsigned SceneRenderPool::ThreadsFor(std::span<const std::unique_ptr<Scene>> scenes) const {
    if (scenes.empty()) return 1;
    std::size_t largest = 1;
    for (const auto& scene : scenes) largest = std::max(largest, TargetBytes(scene->camera->Target()));
    const std::size_t affordable = std::max<std::size_t>(2, TargetBudgetBytes / largest);
    // Two threads a scene: one poses and draws its next frame while the
    // other waits for the driver to finish the frame before.
    return static_cast<unsigned>(std::min({std::size_t{_maxThreads}, scenes.size() * 2, affordable}));
}

std::int32_t SceneRenderPool::Render(std::span<const std::unique_ptr<Scene>> scenes, std::int32_t maxFrames,
                                     FrameWriter& writer, const std::function<bool()>& stop,
                                     const std::function<void(std::int32_t)>& rendered) {
    const unsigned threads = ThreadsFor(scenes);
    Lumek::RenderSystem& system = Lumek::RenderSystem::Current();
    Lumek::RenderDevice& device = system.Device();
    // A player moved to another device (a window attached) needs threads
    // whose contexts share with the new one.
    if (device.Id() != _threadsDevice) _threads.clear();
    _threadsDevice = device.Id();
    while (_threads.size() < threads) {
        _threads.push_back(std::make_unique<Lumek::RenderThread>(Lumek::RenderThread::DeviceFor(system, _threads.size())));
    }
    const auto running = std::span(_threads).first(threads);
    // Everything the threads draw is on each of their devices before they
    // start: any thread may draw any scene.
    for (const auto& scene : scenes) {
        scene->Prepare();
        Lumek::RenderThread::PrepareDraw(running, *scene->camera, scene->Container());
    }
    Lumek::RenderThread::PublishUploads(running, device);

    std::vector<SceneLane> lanes;
    lanes.reserve(scenes.size());
    for (const auto& scene : scenes) lanes.emplace_back(*scene, writer);
    std::vector<Lumek::RenderLane*> order;
    for (SceneLane& lane : lanes) order.push_back(&lane);
    return Lumek::RenderLanes::Run(
        running, order, maxFrames,
        [&](std::size_t index, std::int32_t frame, Lumek::Image&& picture) {
            scenes[index]->Deliver(frame, std::move(picture), writer);
        },
        stop, rendered);
}

}  // namespace LumekAvatar
