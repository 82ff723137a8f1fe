// The export run on the sample avatar (idle, wave and jump, three scenes), at
// 512x512 and 1024x1024, measured against its floors in the same run:
//   floor    posing, rendering and reading back the frames alone;
//   encode   encoding a tenth of those frames with PngEncoder on one thread
//            (and with libpng, for the sizes);
//   run      the export run end to end (PNG encoding and writing on the
//            worker pool), from the request to the answer;
//   libpng   the same run with libpng at its defaults on the main thread.
// Prints frames per second, the ratios against the targets, the size of the
// files against libpng's and the peak resident memory of the process after
// the first 1024x1024 run (Linux: VmHWM).
//
//   build/bin/bench_export [--repeat N] [--keep DIR]
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Model/Export/ExportConfig.h"
#include "Model/Export/ExportResult.h"
#include "content/SampleContent.h"
#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/assets/BuiltinResources.h"
#include "engine/core/Log.h"
#include "engine/core/Player.h"
#include "engine/image/LibpngEncoder.h"
#include "engine/image/PngEncoder.h"
#include "engine/platform/Files.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/SceneObject.h"
#include "export/AvatarExport.h"
#include "export/ExportScene.h"
#include "export/FrameWriter.h"
#include "export/TimeCorrection.h"
#include "loader/ResourceLoader.h"
#include "BenchSupport.h"

namespace {

using BenchSupport::PeakResidentMiB;

namespace fs = std::filesystem;
using LumekAvatar::AvatarExport;
using LumekAvatar::Model::Export::ExportConfig;
using LumekAvatar::Model::Export::ExportResult;
using Clock = std::chrono::steady_clock;

constexpr std::int32_t Duration = 40;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::shared_ptr<ExportConfig> Request(const std::string& resources, const fs::path& out, int size) {
    return BenchSupport::SampleRequest(resources, out.string(), size, Duration);
}

struct Folder {
    explicit Folder(const fs::path& path) : path(path) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    fs::path path;
};

// The scenes of a request, staged by hand for the runs that bypass the
// exporter: the same scenes, frame loop and capture rule, with the encoding
// and writing swapped.
struct StagedScenes {
    StagedScenes(const std::shared_ptr<ExportConfig>& config) : timeCorrection(config->duration) {
        for (std::size_t i = 0; i < config->properties.size(); ++i) {
            scenes.push_back(std::make_unique<AvatarExport::ExportScene>(config, static_cast<std::int32_t>(i)));
            maxFrames = std::max(maxFrames, scenes.back()->maxFrames);
            const auto& container = scenes.back()->camera->GetTransform().parent()->GetSceneObject();
            clipLengths.push_back(container.GetComponentInChildren<Lumek::Animation>()->clip()->length);
        }
    }
    ~StagedScenes() {
        for (const auto& scene : scenes) scene->Destroy();
    }
    // Poses and renders every scene at `frame`, then hands each one whose
    // frame lies within its clip to `capture` with its read-back picture.
    template <class Capture>
    void RenderFrame(std::int32_t frame, Capture&& capture) {
        for (const auto& scene : scenes) scene->SetFrame(frame);
        const float time = timeCorrection.GetCorrectedTime(frame);
        for (std::size_t i = 0; i < scenes.size(); ++i) {
            if (time > clipLengths[i]) continue;
            Lumek::RenderTexture* target = scenes[i]->camera->targetTexture.get();
            Lumek::RenderTexture::SetActive(target);
            if (!readBack || readBack->width() != target->width())
                readBack = std::make_shared<Lumek::Texture2D>(target->width(), target->height());
            readBack->ReadPixels(0, 0, target->width(), target->height(), 0, 0);
            capture(*scenes[i], frame, readBack->Pixels());
        }
    }

    LumekAvatar::TimeCorrection timeCorrection;
    std::vector<std::unique_ptr<AvatarExport::ExportScene>> scenes;
    std::vector<float> clipLengths;
    std::int32_t maxFrames = 0;
    std::shared_ptr<Lumek::Texture2D> readBack;
};

struct Figures {
    int files = 0;
    double floorSeconds = 0;       // pose, render, read back
    double encodeSeconds = 0;      // PngEncoder, one thread, all files
    double runSeconds = 0;         // the export run, request to answer
    double renderStepSeconds = 0;  // of which the rendering step (the engine frame)
    double libpngSeconds = 0;      // the same run, libpng on the main thread
    int sampled = 0;                               // frames encoded both ways
    std::uintmax_t ourBytes = 0, libpngBytes = 0;  // of the sampled frames
    double peakBeforeMiB = 0;  // before the first run of this size
    double peakMiB = 0;
};

class Bench {
public:
    Bench(const fs::path& root) : _root(root) {
        BenchSupport::UseSampleContent(root);
        _exporter = &Lumek::SceneObject::Create("AvatarExport")->AddComponent<AvatarExport>();
    }

    std::string Resources() const { return (_root / "resources").string(); }

    // Request to answer; returns the rendering step's share through `renderStep`.
    double Run(int size, const fs::path& out, double& renderStep) {
        Folder folder(out);
        bool answered = false;
        const auto start = Clock::now();
        _exporter->Export(
            Request(Resources(), folder.path, size), [&](const ExportResult&) { answered = true; },
            [](const std::string& error) { std::fprintf(stderr, "export failed: %s\n", error.c_str()); });
        const auto built = Clock::now();
        _player.Frame(1.0f / 60.0f);
        const auto end = Clock::now();
        if (!answered) throw std::runtime_error("the export run gave no answer");
        renderStep = Seconds(end - built);
        return Seconds(end - start);
    }

    // Pose, render and read back alone; then the same frames through
    // PngEncoder on this thread.
    void Floor(int size, Figures& figures) {
        StagedScenes staged(Request(Resources(), _root / "unused", size));
        std::vector<Lumek::Image> frames;
        double floor = 0;
        for (std::int32_t frame = 0; frame < staged.maxFrames; ++frame) {
            const auto start = Clock::now();
            staged.RenderFrame(frame, [&](auto&, std::int32_t, const Lumek::Image& picture) {
                // Keeping every frame would hold gigabytes at 1024x1024: a
                // tenth of them is encoded below.
                if (figures.files++ % 10 == 0) frames.push_back(picture);
            });
            floor += Seconds(Clock::now() - start);
        }
        Lumek::PngEncoder encoder;
        const auto start = Clock::now();
        for (const auto& frame : frames) figures.ourBytes += encoder.Encode(frame).size();
        figures.floorSeconds = floor;
        figures.encodeSeconds = Seconds(Clock::now() - start) * figures.files / static_cast<double>(frames.size());
        // Sizes are compared on the very same pictures.
        for (const auto& frame : frames) figures.libpngBytes += Lumek::EncodePngWithLibpng(frame).size();
        figures.sampled = static_cast<int>(frames.size());
        _player.Frame(1.0f / 60.0f);
    }

    // The run's work with libpng encoding and writing on the main thread.
    double Libpng(int size, const fs::path& out) {
        Folder folder(out);
        const auto config = Request(Resources(), folder.path, size);
        const auto start = Clock::now();
        {
            StagedScenes staged(config);
            for (std::int32_t frame = 0; frame < staged.maxFrames; ++frame)
                staged.RenderFrame(frame, [](const AvatarExport::ExportScene& scene, std::int32_t index,
                                             const Lumek::Image& picture) {
                    Lumek::Files::WriteAllBytesAtomic(scene.FramePath(index), Lumek::EncodePngWithLibpng(picture));
                });
        }
        const double seconds = Seconds(Clock::now() - start);
        _player.Frame(1.0f / 60.0f);
        return seconds;
    }

    unsigned Workers() const { return LumekAvatar::FrameWriter().Workers(); }

private:
    fs::path _root;
    Lumek::Player _player;
    AvatarExport* _exporter = nullptr;
};

void Report(int size, const Figures& f, unsigned workers) {
    const double n = f.files;
    const double floorPerFrame = f.floorSeconds / n;
    const double encodePerWorker = f.encodeSeconds / n / workers;
    const double bound = std::max(floorPerFrame, encodePerWorker);
    const double runPerFrame = f.runSeconds / n;
    std::printf("\n%dx%d, %d files (3 scenes, %d ms), %u workers\n", size, size, f.files, Duration, workers);
    std::printf("  floor: pose+render+read back  %7.2f ms/frame  %7.1f fps\n", floorPerFrame * 1e3, 1 / floorPerFrame);
    std::printf("  encode, one thread            %7.2f ms/frame  (/ %u workers: %.2f ms)\n", f.encodeSeconds / n * 1e3,
                workers, encodePerWorker * 1e3);
    std::printf("  export run, end to end        %7.2f ms/frame  %7.1f fps  (rendering step %.2f ms/frame)\n",
                runPerFrame * 1e3, 1 / runPerFrame, f.renderStepSeconds / n * 1e3);
    std::printf("  libpng on the main thread     %7.2f ms/frame  %7.1f fps\n", f.libpngSeconds / n * 1e3,
                n / f.libpngSeconds);
    std::printf("  run / max(floor, encode/workers) = %.2f   (target <= 1.3)\n", runPerFrame / bound);
    std::printf("  libpng run / export run          = %.2f   (target >= 5)\n", f.libpngSeconds / f.runSeconds);
    std::printf("  PNG bytes / libpng's             = %.3f  (target <= 1.15; %.1f kB vs %.1f kB a frame, %d frames)\n",
                static_cast<double>(f.ourBytes) / static_cast<double>(f.libpngBytes), f.ourBytes / 1e3 / f.sampled,
                f.libpngBytes / 1e3 / f.sampled, f.sampled);
    if (f.peakMiB > 0)
        std::printf("  peak resident memory after the run: %.0f MiB, %.0f MiB before it  (target < 400)\n", f.peakMiB,
                    f.peakBeforeMiB);
}

}  // namespace

int main(int argc, char** argv) {
    const auto [repeat, keep] = BenchSupport::RunOptions::Parse(argc, argv, 1);
    const BenchSupport::ScratchFolder scratch("bench-export-");
    const fs::path& root = scratch.Path();
    try {
        Bench bench(root);
        const unsigned workers = bench.Workers();
        const fs::path out = keep ? *keep : root / "out";
        double ignored = 0;
        bench.Run(64, out, ignored);  // warm-up: shaders, archives, the worker pool

        // The largest run first, so that the peak memory is its own.
        for (int size : {1024, 512}) {
            Figures figures;
            const double before = PeakResidentMiB();
            figures.runSeconds = 1e300;
            for (int i = 0; i < repeat; ++i) {
                double step = 0;
                const double seconds = bench.Run(size, out / std::to_string(size), step);
                if (seconds < figures.runSeconds) {
                    figures.runSeconds = seconds;
                    figures.renderStepSeconds = step;
                }
            }
            if (size == 1024) {
                figures.peakBeforeMiB = before;
                figures.peakMiB = PeakResidentMiB();
            }
            bench.Floor(size, figures);
            figures.libpngSeconds = BenchSupport::Best(repeat, [&] { return bench.Libpng(size, root / "libpng"); });
            Report(size, figures, workers);
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "bench_export: %s\n", failure.what());
        return 1;
    }
    return 0;
}
