/*
 * Gives each export test a fresh player over sample content and measures the frames it writes.
 * SetUp writes the content on first use, then points the loader at it and attaches the log
 * capture, and only then creates the player, which depends on all of this. TearDown removes the
 * player first, while the capture and the folders are still in place. The remaining functions
 * build requests and answer questions about frames, scene and log.
 */
#include "export/ExportFixture.h"

#include <cmath>
#include <filesystem>

#include "content/ArchiveBuilder.h"
#include "content/SampleAnimations.h"
#include "content/SampleContent.h"
#include "engine/assets/BuiltinResources.h"
#include "engine/core/Log.h"
#include "engine/image/ImageDecoder.h"
#include "engine/platform/Files.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/GlError.h"
#include "engine/scene/SceneObject.h"
#include "loader/ResourceLoader.h"

namespace LumekAvatar::Testing {

namespace {

using Lumek::Content::SampleAnimations;

// The sample content, written once for the whole process (the player imports
// built-in resources once), removed when the process ends.
const TemporaryFolder& SampleFolder() {
    static const TemporaryFolder folder("export-samples");
    return folder;
}

void WriteSamples() {
    // The initialiser of a static local runs once, and later calls skip it. If it throws, the
    // variable stays uninitialised and the next call tries again.
    static const bool written = [] {
        const auto& root = SampleFolder().Path();
        Lumek::Content::WriteFileSet(root / "builtin", Lumek::Content::BuiltinFiles());
        Lumek::Content::FileSet resources = Lumek::Content::SampleResourceFiles();
        // A clip long enough for the frame times at 33 ms to pass its end
        // before its frame count runs out.
        const SampleAnimations::Clip& wave = SampleAnimations::Clips()[1];
        const SampleAnimations::Clip longClip{"long", 10.0f, {}, wave.pose};
        // The text document and the model are generated from the same clip, so the two cannot
        // disagree.
        resources["long.assetbundle"] = Lumek::Content::ArchiveBuilder()
                                            .AddText("long.txt", SampleAnimations::Document(longClip))
                                            .Add("long.glb", SampleAnimations::ClipGlb(longClip))
                                            .Finish();
        Lumek::Content::WriteFileSet(root / "resources", resources);
        Lumek::BuiltinResources::SetDirectory((root / "builtin").string());
        return true;
    }();
    (void)written;
}

}  // namespace

Coverage CoverageOf(const Lumek::Image& frame) {
    // The bounds start inside out, so the first visible pixel sets all four: a lone pixel at (10,
    // 20) gives left = right = 10 and top = bottom = 20. A frame with none keeps left at its width
    // and right at -1, so test Empty before using the bounds.
    Coverage coverage{frame.width, frame.height, -1, -1, 0};
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            // This reads the alpha byte, the fourth of each pixel: in a frame 64 wide, pixel (1,
            // 2) has it at (2 * 64 + 1) * 4 + 3 = 519. Anything above zero counts, even if nearly
            // transparent.
            if (frame.rgba[(static_cast<std::size_t>(y) * frame.width + x) * 4 + 3] == 0) continue;
            ++coverage.pixels;
            coverage.left = std::min(coverage.left, x);
            coverage.right = std::max(coverage.right, x);
            coverage.top = std::min(coverage.top, y);
            coverage.bottom = std::max(coverage.bottom, y);
        }
    return coverage;
}

Lumek::Image ReadFrame(const std::string& path) { return Lumek::DecodeImage(Lumek::Files::ReadAllBytes(path)); }

std::string ExportFixture::Resources() { return (SampleFolder().Path() / "resources").string(); }

void ExportFixture::SetUp() {
    WriteSamples();
    ResourceLoader::ResourceDirectory = Resources();
    // Other sinks are dropped so that the capture is the only receiver, and the filter below lets
    // ordinary lines through for tests that look for them.
    Lumek::Log::ClearSinks();
    Lumek::Log::AddSink(capture);
    Lumek::Log::SetFilter(Lumek::LogType::Log);
    player = std::make_unique<Lumek::Player>();
    frames = std::make_unique<TemporaryFolder>("export-frames");
    try {
        // Asking for the device here brings out a missing display before the test body runs. Only
        // that error skips the test; others still fail it.
        Lumek::RenderSystem::Of(*player).Device();
    } catch (const Lumek::Gl::GlNoDisplayError& failure) {
        GTEST_SKIP() << failure.what();
    }
}

void ExportFixture::TearDown() {
    // The player goes while the capture is still attached, so lines logged during its shutdown are
    // kept.
    player.reset();
    Lumek::Log::RemoveSink(capture);
    ResourceLoader::ResourceDirectory = std::nullopt;
    frames.reset();
}

std::shared_ptr<Model::Export::ExportConfig> ExportFixture::Request(std::int32_t duration,
                                                                    const std::vector<Entry>& entries) const {
    auto config = std::make_shared<Model::Export::ExportConfig>();
    config->exportPath = frames->Path().string();
    config->duration = duration;
    // The face is given as a full path, unlike the accessories, which are given by name.
    config->face = Resources() + "/" + Face;
    config->skin = "2";
    config->accessory = {"shirt_tee", "hair_short"};
    // The argument order differs from the field order of Entry: the file name comes last here.
    for (const Entry& entry : entries) config->AddProperty(entry.animation, entry.width, entry.height, entry.fileName);
    return config;
}

int ExportFixture::RootsNamed(const std::string& prefix) const {
    int count = 0;
    for (const auto& root : player->GetScene().Roots()) count += root->Name().starts_with(prefix) ? 1 : 0;
    return count;
}

bool ExportFixture::Logged(const std::string& line) const {
    // The whole line must match: "_maxFrames: 5" is not found in "_maxFrames: 50".
    for (const auto& entry : capture->Entries())
        if (entry.message == line) return true;
    return false;
}

}  // namespace LumekAvatar::Testing
