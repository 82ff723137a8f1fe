// Render lanes on render threads: pictures come in the order one thread
// would draw them, with the bytes the player's own draw gives; a failure on
// a thread ends the run with that failure and leaves the threads usable.
#include "engine/render/RenderLanes.h"

#include <gtest/gtest.h>

#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "RenderFixture.h"
#include "engine/render/RenderSystem.h"

namespace Lumek::Testing {
namespace {

// A quad under its own root, moved along x at every step, seen by a camera
// of its own (not in the root): lane i stands 100 units from lane i - 1.
class QuadLane final : public RenderLane {
public:
    QuadLane(Camera& camera, SceneObject& quad, int index, int every, int failAt, float stride)
        : camera(camera), quad(quad), _index(index), _every(every), _failAt(failAt), _stride(stride) {}

    bool Gives(std::int32_t step) const override { return step % _every == 0; }
    void Draw(std::int32_t step, RenderThread::Drawing& drawing) override {
        if (step == _failAt) throw std::runtime_error("lane failed at step " + std::to_string(step));
        Pose(step);
        drawing.Render(camera, quad);
    }
    // With `dirtyBuffers`, every picture is read into memory full of other
    // bytes: none, too few, exactly enough or far too many.
    std::vector<std::uint8_t> Buffer() override {
        if (!dirtyBuffers) return {};
        const std::size_t sizes[] = {0, 7, 32 * 24 * 4, 4 * 32 * 24 * 4};
        return std::vector<std::uint8_t>(sizes[_buffersGiven++ % std::size(sizes)], 0xA5);
    }
    void Pose(std::int32_t step) {
        quad.GetTransform().SetLocalPosition(glm::vec3(_index * 100.0f + _stride * static_cast<float>(step), 0, 0));
    }

    Camera& camera;
    SceneObject& quad;
    bool dirtyBuffers = false;

private:
    std::size_t _buffersGiven = 0;
    const int _index;
    const int _every;
    const int _failAt;
    const float _stride;  // along x, per step
};

struct Taken {
    std::size_t lane;
    std::int32_t step;
    Image picture;
};

class RenderLanesTest : public RenderTest {
protected:
    // `threads` render threads (spread over the player's device and the one
    // beside it) and three lanes; the second gives a picture every other
    // step; `failAt` of the third throws. Each step moves a quad by
    // `stride`, drawn with `samples` per pixel over `background`.
    void MakeLanes(unsigned threadCount, int failAt = -1, bool dirtyBuffers = false, float stride = 0.05f,
                   int samples = 1, glm::vec4 background = glm::vec4(0.0f)) {
        RenderSystem& system = RenderSystem::Of(player);
        while (threads.size() < threadCount)
            threads.push_back(std::make_unique<RenderThread>(RenderThread::DeviceFor(system, threads.size())));
        const glm::vec4 colours[] = {Red, Green, Blue};
        for (int i = 0; i < 3; ++i) {
            Camera& camera = MakeCamera("Camera", glm::vec3(i * 100.0f, 0, 0), 32, 24);
            camera.enabled = false;
            camera.targetTexture->SetAntiAliasing(samples);
            camera.backgroundColor = background;
            MeshRenderer& quad = MakeQuad("Quad", {-0.5f, -0.5f}, {0.5f, 0.5f}, 5.0f, ColourMaterial(colours[i]));
            lanes.push_back(std::make_unique<QuadLane>(camera, quad.GetSceneObject(), i, i == 1 ? 2 : 1,
                                                       i == 2 ? failAt : -1, stride));
            lanes.back()->dirtyBuffers = dirtyBuffers;
            RenderThread::PrepareDraw(threads, camera, quad.GetSceneObject());
        }
        RenderThread::PublishUploads(threads, system.Device());
    }
    std::int32_t Run(std::int32_t steps) {
        std::vector<RenderLane*> order;
        for (const auto& lane : lanes) order.push_back(lane.get());
        return RenderLanes::Run(threads, order, steps, [&](std::size_t lane, std::int32_t step, Image&& picture) {
            taken.push_back({lane, step, std::move(picture)});
        });
    }

    std::vector<std::unique_ptr<QuadLane>> lanes;
    std::vector<std::unique_ptr<RenderThread>> threads;
    std::vector<Taken> taken;
};

struct LanesCase {
    const char* name;
    unsigned threads;
    bool dirtyBuffers = false;
    float stride = 0.05f;
    int samples = 1;
    glm::vec4 background = glm::vec4(0.0f);
};

class RenderLanesOnThreads : public RenderLanesTest, public ::testing::WithParamInterface<LanesCase> {};

// One thread for all three lanes, a thread holding two, a thread each, two
// a lane; pictures read into reused memory hold the new picture alone, of
// its size; and a quad that moves further than its size between steps
// leaves nothing where it was (a render thread clears, draws and reads only
// where the quad can be, once with one sample and once with four, unless
// the background is a colour whose bytes drivers may round either way).
TEST_P(RenderLanesOnThreads, PicturesComeInStepOrderWithThePlayersBytes) {
    MakeLanes(GetParam().threads, -1, GetParam().dirtyBuffers, GetParam().stride, GetParam().samples,
              GetParam().background);
    ASSERT_EQ(Run(6), 6);

    std::vector<std::pair<std::size_t, std::int32_t>> order, expected;
    for (std::int32_t step = 0; step < 6; ++step)
        for (std::size_t lane = 0; lane < 3; ++lane)
            if (lanes[lane]->Gives(step)) expected.emplace_back(lane, step);
    for (const Taken& t : taken) order.emplace_back(t.lane, t.step);
    ASSERT_EQ(order, expected);
    for (const Taken& t : taken) {
        lanes[t.lane]->Pose(t.step);
        EXPECT_EQ(t.picture.rgba, RenderAndRead(lanes[t.lane]->camera).rgba) << "lane " << t.lane << ", step " << t.step;
    }
    EXPECT_NE(taken[0].picture.rgba, taken[3 * 2].picture.rgba) << "the steps do not move the quad";
}

INSTANTIATE_TEST_SUITE_P(Threads, RenderLanesOnThreads,
                         ::testing::Values(LanesCase{"1", 1}, LanesCase{"2", 2}, LanesCase{"3", 3},
                                           LanesCase{"2ReusedBuffers", 2, true},
                                           LanesCase{"6MovingFar", 6, false, 1.5f},
                                           LanesCase{"3MovingFarFourSamples", 3, false, 1.5f, 4},
                                           LanesCase{"3MovingFarOverGrey", 3, false, 1.5f, 4, {0.5f, 0.3f, 0.7f, 1.0f}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderLanesTest, AFailureOnAThreadEndsTheRunAndTheThreadsStayUsable) {
    MakeLanes(3, 4);
    EXPECT_THROW(
        {
            try {
                Run(8);
            } catch (const std::runtime_error& failure) {
                EXPECT_STREQ(failure.what(), "lane failed at step 4");
                throw;
            }
        },
        std::runtime_error);
    // Nothing of the failed step's lane or later steps was handed out.
    for (const Taken& t : taken) EXPECT_TRUE(t.step < 4 || (t.step == 4 && t.lane < 2)) << t.lane << "/" << t.step;

    // The same lanes, now without a failure.
    lanes.clear();
    taken.clear();
    MakeLanes(3);
    EXPECT_EQ(Run(3), 3);
    EXPECT_EQ(taken.size(), 3u + 2u + 3u);
}

// A picture and a mesh changed after a thread on the device beside the
// player's drew them are drawn anew there: what one device replaced, the
// other does not keep.
TEST_F(RenderLanesTest, ChangedPicturesAndMeshesAreDrawnAnewOnTheDeviceBeside) {
    RenderSystem& system = RenderSystem::Of(player);
    RenderDevice* beside = system.DeviceBeside();
    if (beside == nullptr) GTEST_SKIP() << "no second display on this renderer";
    threads.push_back(std::make_unique<RenderThread>(*beside));
    Camera& camera = MakeCamera("Camera", glm::vec3(0.0f), 32, 24);
    camera.enabled = false;
    auto material = ColourMaterial(glm::vec4(1.0f));
    auto texture = TwoBandTexture(8, 8, Red, Green);
    material->mainTexture = texture;
    MeshRenderer& quad = MakeQuad("Quad", {-0.5f, -0.5f}, {0.5f, 0.5f}, 5.0f, material);
    lanes.push_back(std::make_unique<QuadLane>(camera, quad.GetSceneObject(), 0, 1, -1, 0.05f));
    const auto drawnBeside = [&] {
        RenderThread::PrepareDraw(threads, camera, quad.GetSceneObject());
        RenderAndRead(camera);  // the player's device takes the change first
        RenderThread::PublishUploads(threads, system.Device());
        taken.clear();
        EXPECT_EQ(Run(1), 1);
        return taken.empty() ? Image{} : std::move(taken.front().picture);
    };

    const Image before = drawnBeside();
    EXPECT_EQ(before.rgba, RenderAndRead(camera).rgba);
    texture->SetPixels(TwoBandTexture(8, 8, Blue, Red)->Pixels());
    texture->Apply();
    for (glm::vec3& vertex : quad.sharedMesh->vertices) vertex.x *= 0.5f;
    const Image after = drawnBeside();
    EXPECT_EQ(after.rgba, RenderAndRead(camera).rgba);
    EXPECT_NE(after.rgba, before.rgba);
}

// A lane that draws nothing for a step that gives a picture would leave the
// caller waiting for ever; it is a failure instead.
TEST_F(RenderLanesTest, ALaneThatDrawsNothingIsAFailure) {
    class Idle final : public RenderLane {
    public:
        bool Gives(std::int32_t) const override { return true; }
        void Draw(std::int32_t, RenderThread::Drawing&) override {}
    } idle;
    threads.push_back(std::make_unique<RenderThread>(RenderSystem::Of(player).Device()));
    RenderLane* order[] = {&idle};
    EXPECT_THROW(RenderLanes::Run(threads, order, 2, [](std::size_t, std::int32_t, Image&&) {}), std::logic_error);
}

}  // namespace
}  // namespace Lumek::Testing
