// Animated stickers of the demo request (examples/demo-export.json: idle,
// wave and jump of the composed sample avatar at 512x512 every 40 ms),
// against the numbered PNG files of the same request, in one run:
//   floor    posing, rendering and reading back the frames alone;
//   png      the export run writing numbered PNG files;
//   each sticker setting: the export run writing one file per entry.
// Prints the bytes written against the PNG files', the run's time against
// the floor, and the wave sticker's size.
//
//   build/bin/bench_stickers [--repeat N] [--keep DIR]
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Model/Export/ExportConfig.h"
#include "Model/Export/ExportResult.h"
#include "content/SampleContent.h"
#include "engine/assets/BuiltinResources.h"
#include "engine/core/Log.h"
#include "engine/core/Player.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/SceneObject.h"
#include "export/AvatarExport.h"
#include "export/ExportScene.h"
#include "loader/ResourceLoader.h"
#include "BenchSupport.h"

namespace {

namespace fs = std::filesystem;
using LumekAvatar::AvatarExport;
using LumekAvatar::Model::Export::ExportConfig;
using Property = ExportConfig::Property;
using Clock = std::chrono::steady_clock;

// Width and height of each entry, of the read-back texture and of the rectangle read from each
// scene. Sticker512 sets its canvas size on its own and does not follow this value.
constexpr int Size = 512;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Counts only files directly in the folder whose names start with the prefix; the empty default
// matches every name. A missing folder makes directory_iterator throw.
std::uintmax_t FolderBytes(const fs::path& folder, const std::string& prefix = "") {
    std::uintmax_t bytes = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(prefix)) bytes += entry.file_size();
    return bytes;
}

// One row of the table. The shape function runs on each of the three entries of a request, and
// again for each repeat, so it should give the same result every time.
struct Setting {
    std::string name;
    std::function<void(Property&)> shape;
};

// Holds one player and one exporter for all measurements, so start-up work is paid once. The
// player is a member and therefore exists before the constructor body creates scene objects; the
// exporter is a plain pointer that this class never deletes.
class Bench {
public:
    explicit Bench(const fs::path& root) : _root(root) {
        // Comes first because Request takes its face picture from the resources folder under this
        // same root.
        BenchSupport::UseSampleContent(root);
        _exporter = &Lumek::SceneObject::Create("AvatarExport")->AddComponent<AvatarExport>();
    }

    // The demo request, each entry shaped by `shape`.
    std::shared_ptr<ExportConfig> Request(const fs::path& out, const std::function<void(Property&)>& shape) const {
        auto config = std::make_shared<ExportConfig>();
        config->exportPath = out.string();
        config->duration = 40;
        config->face = (_root / "resources/faces/smile.png").string();
        config->skin = "3";
        config->accessory = {"hair_short", "shirt_tee", "glasses_round"};
        for (const char* animation : {"idle", "wave", "jump"}) {
            // The animation name becomes the file prefix, which main relies on when it totals the
            // "wave_" files.
            config->AddProperty(animation, Size, Size, std::string(animation) + "_");
            // Applied to the entry just added, so a setting overrides whatever AddProperty put
            // there.
            shape(*config->properties.back());
        }
        return config;
    }

    // Request to answer, into a fresh folder.
    double Run(const fs::path& out, const std::function<void(Property&)>& shape) {
        // Emptied before the clock starts: files left by an earlier repeat would otherwise be
        // counted by FolderBytes.
        fs::remove_all(out);
        fs::create_directories(out);
        bool answered = false;
        const auto start = Clock::now();
        _exporter->Export(
            Request(out, shape), [&](const auto&) { answered = true; },
            [](const std::string& error) { std::fprintf(stderr, "export failed: %s\n", error.c_str()); });
        // This single frame has to carry the whole export, since the answer is checked right after
        // it.
        _player.Frame(1.0f / 60.0f);
        // An error is only printed by its callback and leaves the flag false, so a failed export
        // ends here too instead of yielding a time.
        if (!answered) throw std::runtime_error("the export run gave no answer");
        return Seconds(Clock::now() - start);
    }

    // The same scenes posed, rendered and read back, nothing written.
    double Floor() {
        const auto config = Request(_root / "unused", [](Property&) {});
        // Building the scenes and destroying them count toward the floor; building the request
        // does not, though Run includes it.
        const auto start = Clock::now();
        std::vector<std::unique_ptr<AvatarExport::ExportScene>> scenes;
        std::int32_t frames = 0;
        for (std::size_t i = 0; i < config->properties.size(); ++i) {
            scenes.push_back(std::make_unique<AvatarExport::ExportScene>(config, static_cast<std::int32_t>(i)));
            frames = std::max(frames, scenes.back()->maxFrames);
        }
        Lumek::Texture2D readBack(Size, Size);
        // Runs to the longest scene's frame count. With scenes of 25, 50 and 30 frames, all three
        // are posed and read 50 times, 150 reads in total.
        for (std::int32_t frame = 0; frame < frames; ++frame)
            for (const auto& scene : scenes) {
                scene->SetFrame(frame);
                // ReadPixels takes no source, so the scene's own target must be made active before
                // each read.
                Lumek::RenderTexture::SetActive(scene->camera->targetTexture.get());
                readBack.ReadPixels(0, 0, Size, Size, 0, 0);
            }
        // Released before the scenes go, so the active target is not one that belongs to a
        // destroyed scene.
        Lumek::RenderTexture::SetActive(nullptr);
        for (const auto& scene : scenes) scene->Destroy();
        const double seconds = Seconds(Clock::now() - start);
        // Lets the player finish the deferred destroy outside the measured time, before the next
        // repeat builds new scenes.
        _player.Frame(1.0f / 60.0f);
        return seconds;
    }

private:
    fs::path _root;
    Lumek::Player _player;
    AvatarExport* _exporter = nullptr;
};

std::shared_ptr<Property::Canvas> Sticker512() {
    auto canvas = std::make_shared<Property::Canvas>();
    canvas->width = canvas->height = 512;
    canvas->margin = 16;
    return canvas;
}

}  // namespace

int main(int argc, char** argv) {
    const auto [repeat, keep] = BenchSupport::RunOptions::Parse(argc, argv, 3);
    const BenchSupport::ScratchFolder scratch("bench-stickers-");
    const fs::path& root = scratch.Path();
    // With a keep folder the output lands there rather than in the scratch folder. Run deletes and
    // recreates the subfolders "warm-up" and "0" to "7" in it.
    const fs::path out = keep ? *keep : root / "out";
    // The numbered PNG setting must stay first: the loop takes the byte count of index 0 as the
    // base for the "/ png" column.
    const std::vector<Setting> settings = {
        {"png (numbered files)", [](Property&) {}},
        {"webp lossless", [](Property& e) { e.format = "webp"; }},
        {"webp quality 75", [](Property& e) { e.format = "webp", e.quality = 75; }},
        {"apng", [](Property& e) { e.format = "apng"; }},
        {"gif", [](Property& e) { e.format = "gif"; }},
        {"webp lossless, crop", [](Property& e) { e.format = "webp", e.crop = true; }},
        {"gif, crop, background", [](Property& e) { e.format = "gif", e.crop = true, e.background = "#FFFFFF"; }},
        {"webp q75, 512x512 canvas, margin 16", [](Property& e) { e.format = "webp", e.quality = 75, e.canvas = Sticker512(); }},
    };
    try {
        Bench bench(root);
        bench.Run(out / "warm-up", [](Property&) {});  // shaders, archives, the worker pool
        const double floor = BenchSupport::Best(repeat, [&] { return bench.Floor(); });
        std::printf("demo request: idle, wave, jump at %dx%d every 40 ms; best of %d\n", Size, Size, repeat);
        std::printf("floor (pose, render, read back): %.0f ms\n\n", floor * 1e3);
        std::printf("%-38s %10s %9s %9s %9s %12s\n", "setting", "bytes", "/ png", "run ms", "/ floor", "wave bytes");
        std::uintmax_t pngBytes = 0;
        for (std::size_t i = 0; i < settings.size(); ++i) {
            // Named by index because the setting names hold spaces, commas and slashes. After the
            // repeats it contains the last run's files only, so the byte count covers one run.
            const fs::path folder = out / std::to_string(i);
            const double seconds = BenchSupport::Best(repeat, [&] { return bench.Run(folder, settings[i].shape); });
            const std::uintmax_t bytes = FolderBytes(folder);
            if (i == 0) pngBytes = bytes;
            // Ratios are against the first row and the floor: 900,000 bytes against 3,000,000
            // prints 0.300, and 260 ms over a 200 ms floor prints 1.30. For numbered PNG files,
            // the wave column sums all the frames.
            std::printf("%-38s %10ju %9.3f %9.0f %9.2f %12ju\n", settings[i].name.c_str(), bytes,
                        static_cast<double>(bytes) / static_cast<double>(pngBytes), seconds * 1e3, seconds / floor,
                        FolderBytes(folder, "wave_"));
        }
        // The targets are printed for the reader to compare; the exit code does not depend on
        // them.
        std::printf("\ntargets: webp lossless / png <= 0.333; wave 512x512 canvas sticker at q75 < 500000 bytes; "
                    "run / floor <= 1.3\n");
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "bench_stickers: %s\n", failure.what());
        return 1;
    }
    return 0;
}
