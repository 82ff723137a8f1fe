#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Model/Export/ExportResult.h"
#include "engine/platform/Files.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/SceneObject.h"
#include "export/AvatarExport.h"
#include "export/ExportProgress.h"
#include "export/ExportFixture.h"

namespace LumekAvatar::Testing {
namespace {

using Model::Export::ExportResult;

struct ParallelCase {
    const char* name;
    unsigned threads;
    std::int32_t duration;
    std::vector<Entry> entries;
    // Output members set on every entry: an animated format, a crop.
    std::optional<std::string> format = std::nullopt;
    bool crop = false;
};

// Scenes drawn on render threads give the files the main thread alone
// writes, byte for byte: the same frames, poses, sizes and samples, and for
// entries that share a file name the later entry's picture left on disk.
class ParallelExportTest : public ExportFixture, public ::testing::WithParamInterface<ParallelCase> {
protected:
    // Exports into a folder of its own with a new exporter that uses at most
    // `threads` render threads; gives the folder.
    const TemporaryFolder& ExportWith(unsigned threads) {
        auto& folder = *folders.emplace_back(std::make_unique<TemporaryFolder>("export-threads"));
        auto& exporter = Lumek::SceneObject::Create("AvatarExport")->AddComponent<AvatarExport>();
        exporter.renderThreads = threads;
        auto config = Request(GetParam().duration, GetParam().entries);
        config->exportPath = folder.Path().string();
        for (const auto& entry : config->properties) {
            entry->format = GetParam().format;
            entry->crop = GetParam().crop;
        }
        bool answered = false;
        exporter.Export(
            config,
            [&](const ExportResult& result) {
                answered = true;
                EXPECT_EQ(result.properties.size(), GetParam().entries.size());
            },
            [](const std::string& text) { ADD_FAILURE() << text; });
        player->Frame(1.0f / 60.0f);
        EXPECT_TRUE(answered);
        return folder;
    }

    std::vector<std::unique_ptr<TemporaryFolder>> folders;
};

TEST_P(ParallelExportTest, FilesMatchTheMainThreadsByteForByte) {
    const TemporaryFolder& serial = ExportWith(1);
    const TemporaryFolder& parallel = ExportWith(GetParam().threads);

    ASSERT_FALSE(serial.FileNames().empty());
    ASSERT_EQ(parallel.FileNames(), serial.FileNames());
    for (const std::string& name : serial.FileNames())
        ASSERT_EQ(Lumek::Files::ReadAllBytes(parallel.File(name)), Lumek::Files::ReadAllBytes(serial.File(name)))
            << name;
    // The poses move: the frames are not all one picture.
    const std::string first = serial.File(serial.FileNames().front());
    const std::string middle = serial.File(serial.FileNames()[serial.FileNames().size() / 2]);
    EXPECT_NE(Lumek::Files::ReadAllBytes(first), Lumek::Files::ReadAllBytes(middle));
    EXPECT_EQ(RootsNamed("container:"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ParallelExportTest,
    ::testing::Values(
        // One thread per scene, sizes and clip lengths differing.
        ParallelCase{"ThreadPerScene", 3, 40, {{"idle", "i_", 48, 64}, {"wave", "w_", 64, 48}, {"jump", "j_", 32, 32}}},
        // Two threads a scene: one poses a scene's next frame while the
        // driver still draws its frame before on the other.
        ParallelCase{"TwoThreadsPerScene", 6, 20, {{"idle", "i_", 48, 64}, {"wave", "w_", 64, 48}, {"jump", "j_", 32, 32}}},
        // Fewer threads than scenes: one thread draws two scenes of
        // different sizes, frame by frame.
        ParallelCase{"TwoScenesOnAThread", 2, 33, {{"idle", "i_", 40, 40}, {"wave", "w_", 24, 56}, {"jump", "j_", 56, 24}}},
        // Two entries write the same files on two threads; the later entry's
        // pictures must be the ones left.
        ParallelCase{"SameFileNames", 2, 40, {{"wave", "same_", 32, 32}, {"jump", "same_", 32, 32}}},
        // Frames drawn on threads reach each entry's sticker in order.
        ParallelCase{"AnimatedStickers", 2, 40, {{"wave", "w_", 48, 48}, {"jump", "j_", 40, 40}}, "apng"},
        ParallelCase{"CroppedFrames", 3, 40, {{"idle", "i_", 48, 48}, {"wave", "w_", 40, 56}}, std::nullopt, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A run on render threads draws every scene into the threads' own targets:
// no engine frame draws the scenes' cameras before it, so their targets are
// never made on the player's device (at 1024x1024 that is 36 MiB a scene).
// On the main thread alone the cameras draw into those targets.
TEST_F(ExportFixture, ScenesOnRenderThreadsMakeNoTargetOnThePlayersDevice) {
    for (const unsigned threads : {1u, 3u}) {
        SCOPED_TRACE(threads);
        auto& exporter = Lumek::SceneObject::Create("AvatarExport")->AddComponent<AvatarExport>();
        exporter.renderThreads = threads;
        int scenesSeen = 0;
        int targetsMade = 0;
        exporter.onProgress = [&](const ExportProgress&) {
            Lumek::RenderDevice& device = Lumek::RenderSystem::Current().Device();
            for (const auto& root : player->GetScene().Roots()) {
                if (!root->Name().starts_with("container:")) continue;
                ++scenesSeen;
                for (const Lumek::Camera* camera : root->GetComponentsInChildren<Lumek::Camera>()) {
                    EXPECT_FALSE(camera->enabled);
                    targetsMade += camera->Target().MadeGpuTexture(device) != 0 ? 1 : 0;
                }
            }
        };
        auto config = Request(100, {{"wave", "w_", 32, 32}, {"jump", "j_", 32, 32}, {"idle", "i_", 32, 32}});
        config->exportPath = frames->Path().string();
        bool answered = false;
        exporter.Export(
            config, [&](const ExportResult&) { answered = true; }, [](const std::string& text) { ADD_FAILURE() << text; });
        player->Frame(1.0f / 60.0f);
        ASSERT_TRUE(answered);
        ASSERT_GT(scenesSeen, 0);
        EXPECT_EQ(targetsMade > 0, threads == 1);
        player->Frame(1.0f / 60.0f);
    }
}

}  // namespace
}  // namespace LumekAvatar::Testing
