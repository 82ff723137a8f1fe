/*
 * Builds single export scenes from small requests and checks what each one stages, which frames it
 * writes and what it leaves behind. A test constructs a scene for one entry index, poses it with
 * SetFrame, hands the picture to a FrameWriter through CaptureFrame, and must call WaitAll before
 * it reads the file, because encoding runs on worker threads. The scenes live as "container:"
 * roots in the fixture's player, which is how the tests find them again. Objects are removed at
 * the end of an engine frame, so the cleanup tests run one with player->Frame before they look.
 */
#include "export/ExportScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "avatar/Avatar.h"
#include "engine/anim/Animation.h"
#include "engine/core/Exceptions.h"
#include "engine/platform/Files.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/SceneObject.h"
#include "export/ExportFixture.h"
#include "export/FrameWriter.h"
#include "loader/ResourceLoader.h"
#include "support/LibpngReader.h"

namespace LumekAvatar::Testing {
namespace {

using ExportScene = AvatarExport::ExportScene;
namespace fs = std::filesystem;

class ExportSceneTest : public ExportFixture {
protected:
    // Finds the index-th container among the scene roots, in root order. The && matters: index is
    // lowered only for roots whose name matches, so other roots are not counted. Too high an index
    // throws, which fails the calling test instead of handing it a wrong object.
    Lumek::SceneObject& Container(int index = 0) {
        for (const auto& root : player->GetScene().Roots())
            if (root->Name().starts_with("container:") && index-- == 0) return *root;
        throw std::runtime_error("no such container");
    }
    bool FrameWritten(const std::string& name) const { return fs::exists(frames->File(name)); }
};

TEST_F(ExportSceneTest, StagesItsAvatarAwayFromThePreviewWithTheExportCamera) {
    // Entries 0 and 3 play the same clip, so the property pointer, the container's place and the
    // camera depth are what show that index 3 was taken. The entries between them have other clips
    // and sizes, which would show up in the checks of the target and the animation.
    auto config = Request(40, {{"wave", "a_", 64, 64}, {"idle", "b_", 96, 48}, {"jump", "c_", 32, 32}, {"wave", "d_"}});
    ExportScene scene(config, 3);

    EXPECT_EQ(scene.property, config->properties[3]);
    Lumek::SceneObject& container = Container();
    EXPECT_EQ(container.Name().rfind("container:", 0), 0u);
    // The prefix "container:" is 10 characters long, so the rest of the name must begin with a
    // number; stoi throws when it does not.
    EXPECT_NO_THROW((void)std::stoi(container.Name().substr(10))) << container.Name();
    // The x position is 200 plus 100 for each scene index: 200 + 3 * 100 = 500. Scenes of one
    // request therefore stand side by side, and y = 1000 keeps them all away from the preview.
    EXPECT_EQ(container.GetTransform().localPosition(), glm::vec3(500.0f, 1000.0f, 0.0f));
    EXPECT_NE(container.GetComponent<Avatar>(), nullptr);

    ASSERT_TRUE(scene.camera);
    const Lumek::Camera& camera = *scene.camera;
    EXPECT_EQ(camera.GetSceneObject().Name(), "Camera");
    EXPECT_EQ(camera.GetTransform().parent(), &container.GetTransform());
    EXPECT_EQ(camera.GetTransform().localPosition(), glm::vec3(0.0f));
    EXPECT_EQ(camera.depth, 3.0f);
    EXPECT_EQ(camera.clearFlags, Lumek::CameraClearFlags::SolidColor);
    EXPECT_EQ(camera.fieldOfView, 19.0f);
    EXPECT_FLOAT_EQ(camera.nearClipPlane, 0.1f);
    EXPECT_EQ(camera.farClipPlane, 1000.0f);
    ASSERT_NE(camera.targetTexture, nullptr);
    EXPECT_EQ(camera.targetTexture->width(), 64);
    EXPECT_EQ(camera.targetTexture->height(), 64);
    EXPECT_EQ(camera.targetTexture->depth(), 24);
    EXPECT_EQ(camera.targetTexture->antiAliasing(), 8);

    // The skeleton plays the entry's clip.
    auto* animation = container.GetComponentInChildren<Lumek::Animation>();
    // The ASSERT forms stop the test here, since the lines below dereference these pointers.
    ASSERT_NE(animation, nullptr);
    ASSERT_NE(animation->clip(), nullptr);
    EXPECT_EQ(animation->clip()->Name(), "wave");
}

// Both scenes are alive at once, so Container(0) and Container(1) rely on the roots being kept in
// creation order.
TEST_F(ExportSceneTest, SceneIndexSetsTheContainersPlace) {
    auto config = Request(40, {{"wave", "a_"}, {"wave", "b_"}});
    ExportScene first(config, 0);
    ExportScene second(config, 1);
    EXPECT_EQ(Container(0).GetTransform().localPosition(), glm::vec3(200.0f, 1000.0f, 0.0f));
    EXPECT_EQ(Container(1).GetTransform().localPosition(), glm::vec3(300.0f, 1000.0f, 0.0f));
}

// One clip and frame interval in milliseconds, with the frame count and the log line they must
// give.
struct FrameCountCase {
    const char* animation;
    std::int32_t duration;
    std::int32_t frames;
    const char* logLine;
};

// The fixture already derives from a gtest Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class ExportSceneFrameCount : public ExportSceneTest, public ::testing::WithParamInterface<FrameCountCase> {};

// The count is the clip length divided by the interval, rounded up. A 1 s clip at 33 ms gives 1000
// / 33 = 30.3, so 31 frames; 1.5 s at 1000 ms gives 2; an exact division such as 1000 / 40 = 25
// gains no extra frame.
TEST_P(ExportSceneFrameCount, IsTheClipLengthInIntervalsRoundedUp) {
    const FrameCountCase& c = GetParam();
    ExportScene scene(Request(c.duration, {{c.animation, "f_"}}), 0);
    EXPECT_EQ(scene.maxFrames, c.frames);
    EXPECT_TRUE(Logged(c.logLine)) << c.logLine;
}

INSTANTIATE_TEST_SUITE_P(Clips, ExportSceneFrameCount,
                         ::testing::Values(FrameCountCase{"wave", 40, 25, "Animation> length: 1, frames: 25"},
                                           FrameCountCase{"wave", 33, 31, "Animation> length: 1, frames: 31"},
                                           FrameCountCase{"idle", 40, 50, "Animation> length: 2, frames: 50"},
                                           FrameCountCase{"jump", 1000, 2, "Animation> length: 1.5, frames: 2"},
                                           FrameCountCase{"long", 33, 304, "Animation> length: 10, frames: 304"}),
                         [](const auto& info) {
                             // The same clip appears with two intervals, and gtest needs unique
                             // names, so the interval is part of the name: waveAt40, waveAt33.
                             return std::string(info.param.animation) + "At" + std::to_string(info.param.duration);
                         });

struct RejectedCase {
    const char* name;
    std::int32_t duration;
    int width, height;
    const char* message;
};

class ExportSceneRejects : public ExportSceneTest, public ::testing::WithParamInterface<RejectedCase> {};

// Values that would divide by zero or ask for an impossible target fail
// before anything is built.
TEST_P(ExportSceneRejects, OutOfRangeIntervalsAndSizesBeforeBuildingAnything) {
    // Only ArgumentException is caught, so a failure of another type escapes to gtest and fails
    // the test as well.
    const RejectedCase& c = GetParam();
    const auto config = Request(c.duration, {{"wave", "f_", c.width, c.height}});
    try {
        ExportScene scene(config, 0);
        FAIL() << "the scene was built";
    } catch (const Lumek::ArgumentException& failure) {
        EXPECT_EQ(std::string(failure.what()), c.message);
    }
    // This counts every root, not just containers, so a stray camera or helper object would be
    // noticed too.
    EXPECT_EQ(player->GetScene().Roots().size(), 0u);
}

// Each case breaks one limit and keeps the other values valid, so the expected message can come
// only from that check. 0 and 1001 lie just outside the interval range, 0 and 8193 just outside
// the size range.
INSTANTIATE_TEST_SUITE_P(
    Values, ExportSceneRejects,
    ::testing::Values(
        RejectedCase{"ZeroInterval", 0, 64, 64, "The frame interval must be 1 to 1000 milliseconds, not 0."},
        RejectedCase{"NegativeInterval", -40, 64, 64, "The frame interval must be 1 to 1000 milliseconds, not -40."},
        RejectedCase{"IntervalAboveASecond", 1001, 64, 64,
                     "The frame interval must be 1 to 1000 milliseconds, not 1001."},
        RejectedCase{"ZeroWidth", 40, 0, 64,
                     "Export: entry 0 (f_) asks for 0x64 pixels; width and height must each be 1 to 8192"},
        RejectedCase{"NegativeHeight", 40, 64, -1,
                     "Export: entry 0 (f_) asks for 64x-1 pixels; width and height must each be 1 to 8192"},
        RejectedCase{"WidthAboveLimit", 40, 8193, 64,
                     "Export: entry 0 (f_) asks for 8193x64 pixels; width and height must each be 1 to 8192"}),
    [](const auto& info) { return std::string(info.param.name); });

// A scene whose avatar cannot be composed leaves nothing behind and gives
// back the archives it had opened.
TEST_F(ExportSceneTest, FailedCompositionRemovesWhatItMade) {
    const auto config = Request(40, {{"no_such_animation", "f_"}});
    EXPECT_ANY_THROW(ExportScene(config, 0));
    // Removal takes effect at the end of an engine frame, so one must run before the roots and
    // archives are counted.
    player->Frame(0.0f);
    EXPECT_EQ(RootsNamed("container:"), 0);
    EXPECT_EQ(RootsNamed("Camera"), 0);
    // An archive that is no longer tracked has no count at all; value_or(0) treats that the same
    // as a count of zero.
    for (const char* archive : {"shirt_tee", "hair_short", "wave"})
        EXPECT_EQ(ResourceLoader::ReferenceCount(std::string(archive) + ".assetbundle").value_or(0), 0) << archive;
}

struct FramePathCase {
    std::int32_t frame;
    const char* name;
};

class ExportSceneFramePath : public ExportSceneTest, public ::testing::WithParamInterface<FramePathCase> {};

// Frame indices start at 0 and file numbers at 1. The number is padded to three digits but never
// cut: 8 gives 009, 999 gives 1000 and 12344 gives 12345.
TEST_P(ExportSceneFramePath, NumbersFromOneWithAtLeastThreeDigits) {
    ExportScene scene(Request(40, {{"wave", "wave_"}}), 0);
    EXPECT_EQ(scene.FramePath(GetParam().frame), frames->Path().string() + "/" + GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Frames, ExportSceneFramePath,
                         ::testing::Values(FramePathCase{0, "wave_001.png"}, FramePathCase{8, "wave_009.png"},
                                           FramePathCase{98, "wave_099.png"}, FramePathCase{999, "wave_1000.png"},
                                           FramePathCase{12344, "wave_12345.png"}),
                         [](const auto& info) { return std::to_string(info.param.frame); });

// Frames set one after another within one engine frame each show their own
// pose: skinning is recomputed at every render.
TEST_F(ExportSceneTest, EachFrameShowsTheAvatarPosedAtItsTime) {
    ExportScene scene(Request(40, {{"wave", "wave_", 128, 128}}), 0);
    FrameWriter writer(FrameWriter::Options{2});
    // No player->Frame runs between these captures, so all three poses come from the same engine
    // frame. At 40 ms they lie at 0, 0.24 and 0.48 s of the one-second clip.
    for (std::int32_t frame : {0, 6, 12}) {
        scene.SetFrame(frame);
        scene.CaptureFrame(writer);
    }
    writer.WaitAll();
    EXPECT_EQ(frames->FileNames(), (std::vector<std::string>{"wave_001.png", "wave_007.png", "wave_013.png"}));

    for (auto* renderer : Container().GetComponentsInChildren<Lumek::SkinnedMeshRenderer>())
        EXPECT_TRUE(renderer->forceMatrixRecalculationPerRender) << renderer->GetSceneObject().Name();

    const Lumek::Image first = ReadFrame(frames->File("wave_001.png"));
    const Lumek::Image middle = ReadFrame(frames->File("wave_007.png"));
    const Lumek::Image later = ReadFrame(frames->File("wave_013.png"));
    EXPECT_FALSE(first.rgba == middle.rgba) << "frames 1 and 7 show the same pose";
    EXPECT_FALSE(middle.rgba == later.rgba) << "frames 7 and 13 show the same pose";

    // The whole avatar stands in the middle of the frame on a transparent
    // background.
    const Coverage body = CoverageOf(first);
    ASSERT_FALSE(body.Empty());
    // In a 128 pixel frame the edges are 0 and 127; a body touching neither is not cut off. The
    // middle between them is 63.5, and the avatar may stand up to 10 pixels to either side of it.
    EXPECT_GT(body.left, 0);
    EXPECT_GT(body.top, 0);
    EXPECT_LT(body.right, 127);
    EXPECT_LT(body.bottom, 127);
    EXPECT_NEAR((body.left + body.right) / 2.0, 63.5, 10.0);
    EXPECT_GT(body.bottom - body.top, 64) << "the avatar should fill most of the frame's height";
}

// A pixel on the avatar's outline is partly covered: its alpha says how much,
// its colour is that of the surface covering it, so over a light background
// it blends into the avatar instead of drawing a dark fringe. Colour still
// multiplied by coverage would be at most alpha / 255 of its neighbour's.
TEST_F(ExportSceneTest, OutlinePixelsCarryTheColourOfTheSurfaceTheyShow) {
    constexpr int Size = 256;
    ExportScene scene(Request(40, {{"wave", "wave_", Size, Size}}), 0);
    FrameWriter writer(FrameWriter::Options{1});
    scene.SetFrame(0);
    scene.CaptureFrame(writer);
    writer.WaitAll();
    const Lumek::Image frame = Lumek::Testing::ReadPngWithLibpng(Lumek::Files::ReadAllBytes(frames->File("wave_001.png")));
    ASSERT_EQ(frame.width, Size);
    ASSERT_EQ(frame.height, Size);
    // Gives the first of a pixel's four RGBA bytes. Rows are packed without padding, so pixel (x,
    // y) starts at (y * Size + x) * 4.
    const auto at = [&](int x, int y) { return &frame.rgba[(static_cast<std::size_t>(y) * Size + x) * 4]; };
    const auto brightness = [](const std::uint8_t* pixel) { return pixel[0] + pixel[1] + pixel[2]; };

    std::vector<double> ratios;  // an outline pixel's brightness over its brightest opaque neighbour's
    int colouredTransparent = 0;
    // The outermost pixels are skipped so that the 3 by 3 neighbourhood read below stays inside
    // the image.
    for (int y = 1; y < Size - 1; ++y)
        for (int x = 1; x < Size - 1; ++x) {
            const std::uint8_t* pixel = at(x, y);
            if (pixel[3] == 0) {
                colouredTransparent += brightness(pixel) > 0 ? 1 : 0;
                continue;
            }
            // The upper bound makes the two outcomes distinct: colour still multiplied by coverage
            // would reach at most 160 / 255, about 0.63 of its neighbour, well under the 0.8
            // demanded below.
            if (pixel[3] < 24 || pixel[3] > 160) continue;
            // Stays -1 when no neighbour is opaque, which fails the test against 150 and leaves
            // the pixel out. Brightness is the sum of three channels, so it runs from 0 to 765.
            int brightest = -1;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (at(x + dx, y + dy)[3] == 255) brightest = std::max(brightest, brightness(at(x + dx, y + dy)));
            // Only beside a surface light enough for darkening to show.
            if (brightest >= 150) ratios.push_back(brightness(pixel) / static_cast<double>(brightest));
        }
    // Also guarantees that the median below is taken from a list that is not empty.
    ASSERT_GT(ratios.size(), 20u) << "the frame shows too little outline to judge";
    // The median is used because an outline pixel may show a different surface from its brightest
    // neighbour; a few such pixels must not decide the result. nth_element puts the middle value
    // in place without sorting the rest.
    std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
    EXPECT_GT(ratios[ratios.size() / 2], 0.8) << "outline pixels are darkened towards black";
    EXPECT_EQ(colouredTransparent, 0) << "fully transparent pixels must be (0, 0, 0, 0)";
}

// Frames are written while their time does not pass the clip's end: the
// frame at exactly the end is written, the ones after it are not.
struct ClipEndCase {
    const char* animation;
    std::int32_t duration;
    std::int32_t frame;
    bool written;
};

class ExportSceneClipEnd : public ExportSceneTest, public ::testing::WithParamInterface<ClipEndCase> {};

// The cut is made by time, not by maxFrames. At 33 ms the expected times follow 30 whole frames
// per second, so frame 300 falls at 300 / 30 = 10 s and 301 at 10.033 s; the 304 frames counted
// for this clip therefore include some that are never written. At 40 ms, frame 25 is past the
// count of 25 yet is written, as it falls exactly on the end.
TEST_P(ExportSceneClipEnd, WritesAFrameOnlyWithinTheClip) {
    const ClipEndCase& c = GetParam();
    ExportScene scene(Request(c.duration, {{c.animation, "f_", 16, 16}}), 0);
    FrameWriter writer(FrameWriter::Options{1});
    scene.SetFrame(c.frame);
    scene.CaptureFrame(writer);
    writer.WaitAll();
    EXPECT_EQ(fs::exists(scene.FramePath(c.frame)), c.written);
}

INSTANTIATE_TEST_SUITE_P(Times, ExportSceneClipEnd,
                         ::testing::Values(ClipEndCase{"wave", 40, 24, true},    // 0.96 s
                                           ClipEndCase{"wave", 40, 25, true},    // exactly 1 s
                                           ClipEndCase{"wave", 40, 26, false},   // 1.04 s
                                           ClipEndCase{"long", 33, 300, true},   // exactly 10 s
                                           ClipEndCase{"long", 33, 301, false},  // 10.033 s
                                           ClipEndCase{"long", 33, 303, false}),
                         [](const auto& info) {
                             return std::string(info.param.animation) + "Frame" + std::to_string(info.param.frame);
                         });

// The active render texture is shared state, and a capture does not put the previous one back.
// Code that draws after a capture has to select its own target.
TEST_F(ExportSceneTest, CaptureLeavesItsTargetActive) {
    ExportScene scene(Request(40, {{"wave", "f_", 16, 16}}), 0);
    FrameWriter writer(FrameWriter::Options{1});
    scene.SetFrame(0);
    scene.CaptureFrame(writer);
    writer.WaitAll();
    EXPECT_EQ(Lumek::RenderTexture::active(), scene.camera->targetTexture.get());
}

TEST_F(ExportSceneTest, DestroyRemovesTheSceneAtTheEndOfTheFrameEvenWithoutAFrameSet) {
    ExportScene scene(Request(40, {{"wave", "f_"}}), 0);
    // The name is read while the container still exists, as the log line is compared with it after
    // Destroy.
    const std::string name = Container().Name();
    scene.Destroy();
    EXPECT_TRUE(Logged("Destroy: " + name));
    EXPECT_EQ(RootsNamed("container:"), 1) << "the container goes at the end of the frame";
    player->Frame(0.0f);
    EXPECT_EQ(RootsNamed("container:"), 0);
    // The scene object outlives what it staged: its camera handle turns false once the engine has
    // removed the camera, so it has to be tested before use after Destroy.
    EXPECT_FALSE(scene.camera);
    for (const char* archive : {"shirt_tee", "hair_short", "wave"})
        EXPECT_EQ(ResourceLoader::ReferenceCount(std::string(archive) + ".assetbundle").value_or(0), 0) << archive;
}

// The avatars of one request load the same face and mesh pictures; every
// scene after the first shows them through the first one's decoded pixels and
// GL textures, so it adds only its own render target to the GPU.
TEST_F(ExportSceneTest, ScenesShareTheirAvatarsPicturesAndGpuTextures) {
    const auto config = Request(40, {{"idle", "a_"}, {"idle", "b_"}, {"idle", "c_"}});
    // Collects the addresses of the decoded pixels, not their contents, so equal lists mean shared
    // memory and not merely equal pictures. Sorting and removing duplicates makes the lists
    // comparable whatever the order of renderers or the number of materials using a picture.
    const auto pictures = [&](int index) {
        std::vector<const std::uint8_t*> pixels;
        for (const auto* renderer : Container(index).GetComponentsInChildren<Lumek::Renderer>())
            for (const auto& material : renderer->sharedMaterials) {
                // A renderer may have an empty material slot, and a main texture that is missing
                // or not a Texture2D makes the cast give null; both are skipped.
                const auto* texture = material ? dynamic_cast<const Lumek::Texture2D*>(material->mainTexture.get())
                                               : nullptr;
                if (texture) pixels.push_back(texture->Pixels().rgba.data());
            }
        std::sort(pixels.begin(), pixels.end());
        pixels.erase(std::unique(pixels.begin(), pixels.end()), pixels.end());
        return pixels;
    };
    const Lumek::RenderDevice& device = Lumek::RenderSystem::Of(*player).Device();
    std::vector<std::unique_ptr<ExportScene>> scenes;
    std::vector<std::size_t> gpuObjects;
    // The scenes stay alive in the vector, so each later one can find the pictures of the first
    // still loaded. Counting after every SetFrame makes the difference between neighbouring counts
    // the cost of one added scene.
    for (int index = 0; index < 3; ++index) {
        scenes.push_back(std::make_unique<ExportScene>(config, index));
        scenes.back()->SetFrame(0);
        gpuObjects.push_back(device.GpuObjectCount());
    }
    ASSERT_GE(pictures(0).size(), 2u) << "the face and a mesh picture";
    EXPECT_EQ(pictures(1), pictures(0));
    EXPECT_EQ(pictures(2), pictures(0));
    EXPECT_EQ(gpuObjects[1] - gpuObjects[0], 1u) << "the second scene's render target alone";
    EXPECT_EQ(gpuObjects[2] - gpuObjects[1], 1u) << "the third scene's render target alone";
    for (const auto& scene : scenes) scene->Destroy();
}

}  // namespace
}  // namespace LumekAvatar::Testing
