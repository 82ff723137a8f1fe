// Resident memory of the export: the peak of one three-scene export of the
// sample avatar at 1024x1024 (the first thing the process does), then the
// resident memory after 100 mixed exports against that at the end of a long
// series (random animations, scene counts, sizes, faces and accessories), all
// with the allocator's default settings. A preview avatar wearing every
// sample accessory stands in the scene meanwhile, as in a host.
//
//   build/bin/bench_export_memory [--exports 400] [--threads N]   (--full: 2,000 exports)
// --threads sets the exporter's render threads (0, the default: as many as
// the cores allow; 1: the main thread alone).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "Model/Export/ExportConfig.h"
#include "Model/Export/ExportResult.h"
#include "Model/Resource/AvatarAnimation.h"
#include "avatar/Avatar.h"
#include "content/SampleAccessories.h"
#include "content/SampleAnimations.h"
#include "content/SampleContent.h"
#include "engine/assets/BuiltinResources.h"
#include "engine/core/Log.h"
#include "engine/core/Player.h"
#include "engine/scene/SceneObject.h"
#include "export/AvatarExport.h"
#include "loader/ResourceLoader.h"
#include "BenchSupport.h"

namespace {

namespace fs = std::filesystem;
using LumekAvatar::Model::Export::ExportConfig;

double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

class Exports {
public:
    Exports(const fs::path& root, unsigned renderThreads) : _root(root) {
        BenchSupport::UseSampleContent(root);
        _exporter = &Lumek::SceneObject::Create("Exporter")->AddComponent<LumekAvatar::AvatarExport>();
        _exporter->renderThreads = renderThreads;
        for (const auto& accessory : Lumek::Content::SampleAccessories::All())
            _accessories.push_back(accessory.part.id);
        for (const auto& clip : Lumek::Content::SampleAnimations::Clips()) _animations.push_back(clip.id);
        MakePreview();
    }

    std::string Resources() const { return (_root / "resources").string(); }
    std::string Out() const { return (_root / "out").string(); }

    void Run(const std::shared_ptr<ExportConfig>& config) {
        fs::remove_all(Out());
        fs::create_directories(Out());
        bool answered = false;
        _exporter->Export(
            config, [&](const auto&) { answered = true; },
            [](const std::string& error) { std::fprintf(stderr, "export failed: %s\n", error.c_str()); });
        _player.Frame(1.0f / 60.0f);
        _player.Frame(1.0f / 60.0f);  // the scenes' deferred destroy
        if (!answered) throw std::runtime_error("the export run gave no answer");
    }

    // One to three scenes of random animations and sizes, a random face and
    // some of the accessories, a few frames each.
    std::shared_ptr<ExportConfig> Mixed() {
        auto config = std::make_shared<ExportConfig>();
        config->exportPath = Out();
        config->duration = 250;
        config->face = Resources() + (Pick(2) == 0 ? "/faces/smile.png" : "/faces/wink.jpg");
        config->skin = std::to_string(Pick(21));
        for (const auto& accessory : _accessories)
            if (Pick(3) == 0) config->accessory.push_back(accessory);
        const int sizes[] = {32, 64, 128, 256};
        const std::size_t scenes = 1 + Pick(3);
        for (std::size_t i = 0; i < scenes; ++i) {
            const int size = sizes[Pick(std::size(sizes))];
            config->AddProperty(_animations[Pick(_animations.size())], size, size, "mixed" + std::to_string(i) + "_");
        }
        return config;
    }

private:
    void MakePreview() {
        auto& container = *Lumek::SceneObject::Create("Preview");
        LumekAvatar::Avatar::AttachBone(container);
        auto& avatar = container.AddComponent<LumekAvatar::Avatar>();
        avatar.SetFaceTexture(Resources() + "/faces/smile.png");
        avatar.SetAnimation(LumekAvatar::Model::Resource::AvatarAnimation::Load("idle"));
        for (const auto& accessory : _accessories) avatar.SetAccessory(accessory);
    }

    std::size_t Pick(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(_random); }

    fs::path _root;
    Lumek::Player _player;
    LumekAvatar::AvatarExport* _exporter = nullptr;
    std::vector<std::string> _accessories;
    std::vector<std::string> _animations;
    std::mt19937 _random{20261224u};
};

}  // namespace

int main(int argc, char** argv) {
    int exports = 400;
    unsigned threads = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--full") exports = 2000;
        else if (option == "--exports" && i + 1 < argc) exports = std::max(101, std::atoi(argv[++i]));
        else if (option == "--threads" && i + 1 < argc)
            threads = static_cast<unsigned>(std::max(0, std::atoi(argv[++i])));
    }
    const BenchSupport::ScratchFolder scratch("bench-export-memory-");
    {
        Exports run(scratch.Path(), threads);
        const double before = BenchSupport::PeakResidentMiB();
        run.Run(BenchSupport::SampleRequest(run.Resources(), run.Out(), 1024, 40));
        const double peak = BenchSupport::PeakResidentMiB();
        std::printf("three 1024x1024 scenes: peak resident %.0f MiB (%.0f MiB before the export; target < 300)\n",
                    peak, before);

        double after100 = 0;
        for (int i = 1; i <= exports; ++i) {
            run.Run(run.Mixed());
            if (i == 100) after100 = ResidentMiB();
            if (i % 100 == 0) std::printf("  after %4d mixed exports: %.1f MiB resident\n", i, ResidentMiB());
        }
        const double end = ResidentMiB();
        std::printf("resident after %d mixed exports / after 100: %.1f / %.1f MiB = %.3f (target <= 1.10)\n", exports,
                    end, after100, end / after100);
    }
}
