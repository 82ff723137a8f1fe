// The export run of the sample avatar (idle, wave and jump: three scenes) at
// 1, 2, 4, 8 and all the cores this process may use, each in a child process
// pinned to that many CPUs (affinity), at one frame size:
//   files/s    steady rate, net of start-up: from two runs that differ only
//              in their frame count (40 ms and 10 ms frame intervals);
//   serial     the same with the main thread rendering every scene itself
//              (render threads off), in the same child: the floor the render
//              threads are measured against;
//   CPU        cores busy during the longer run (user + system time / wall);
//   peak RSS   the child's peak resident memory.
// Parallel efficiency at n cores = rate(n) / (n x rate(1)).
//
//   build/bin/bench_export_cores [--size 512] [--repeat 2]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Model/Export/ExportConfig.h"
#include "Model/Export/ExportResult.h"
#include "content/SampleContent.h"
#include "engine/assets/BuiltinResources.h"
#include "engine/core/Log.h"
#include "engine/core/Player.h"
#include "engine/platform/Cores.h"
#include "engine/scene/SceneObject.h"
#include "export/AvatarExport.h"
#include "loader/ResourceLoader.h"
#include "BenchSupport.h"

namespace {

using BenchSupport::CpuSeconds;
using BenchSupport::PeakResidentMiB;

namespace fs = std::filesystem;
using LumekAvatar::AvatarExport;
using LumekAvatar::Model::Export::ExportResult;
using Clock = std::chrono::steady_clock;

struct Measure {
    double rate = 0;        // files/s, steady
    double serialRate = 0;  // files/s, steady, main thread alone
    double cpu = 0;         // cores busy
    double peakMiB = 0;
};

class Child {
public:
    explicit Child(const fs::path& root) : _root(root) {
        BenchSupport::UseSampleContent(root);
        _parallel = &Lumek::SceneObject::Create("Parallel")->AddComponent<AvatarExport>();
        _serial = &Lumek::SceneObject::Create("Serial")->AddComponent<AvatarExport>();
        _serial->renderThreads = 1;
    }

    // Seconds from request to answer; counts the files written.
    double Run(AvatarExport& exporter, int size, int duration, int& files, double& cpu) {
        const fs::path out = _root / "out";
        fs::remove_all(out);
        fs::create_directories(out);
        const auto config = BenchSupport::SampleRequest((_root / "resources").string(), out.string(), size, duration);
        bool answered = false;
        const double cpuStart = CpuSeconds();
        const auto start = Clock::now();
        exporter.Export(
            config, [&](const ExportResult&) { answered = true; },
            [](const std::string& error) { std::fprintf(stderr, "export failed: %s\n", error.c_str()); });
        _player.Frame(1.0f / 60.0f);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        cpu = (CpuSeconds() - cpuStart) / seconds;
        if (!answered) throw std::runtime_error("the export run gave no answer");
        files = static_cast<int>(std::distance(fs::directory_iterator(out), fs::directory_iterator()));
        return seconds;
    }

    // Steady files/s: the extra files of the 10 ms run over the extra time.
    double Steady(AvatarExport& exporter, int size, int repeat, double& cpu) {
        double shortest = 1e300, longest = 1e300;
        int shortFiles = 0, longFiles = 0;
        for (int i = 0; i < repeat; ++i) {
            double ignored = 0, busy = 0;
            shortest = std::min(shortest, Run(exporter, size, 40, shortFiles, ignored));
            const double seconds = Run(exporter, size, 10, longFiles, busy);
            if (seconds < longest) {
                longest = seconds;
                cpu = busy;
            }
        }
        return (longFiles - shortFiles) / (longest - shortest);
    }

    Measure Run(int size, int repeat) {
        int files = 0;
        double cpu = 0;
        Run(*_parallel, 64, 40, files, cpu);  // warm-up: shaders, archives, threads
        Run(*_serial, 64, 40, files, cpu);
        Measure measure;
        measure.rate = Steady(*_parallel, size, repeat, measure.cpu);
        measure.serialRate = Steady(*_serial, size, repeat, cpu);
        measure.peakMiB = PeakResidentMiB();
        return measure;
    }

private:
    fs::path _root;
    Lumek::Player _player;
    AvatarExport* _parallel = nullptr;
    AvatarExport* _serial = nullptr;
};

// Runs the measure in a child pinned to `cores` CPUs.
bool MeasureIn(unsigned cores, int size, int repeat, Measure& measure) {
    return BenchSupport::MeasureInChild(
        cores,
        [&] {
            const BenchSupport::ScratchFolder root("bench-cores-");
            return Child(root.Path()).Run(size, repeat);
        },
        measure);
}

}  // namespace

int main(int argc, char** argv) {
    int size = 512;
    int repeat = 2;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--size") size = std::max(16, std::atoi(argv[i + 1]));
        else if (option == "--repeat") repeat = std::max(1, std::atoi(argv[i + 1]));
    }
    const unsigned all = Lumek::UsableCores();
    const std::vector<unsigned> counts = BenchSupport::CoreCounts(all);

    std::printf("three-scene export, %dx%d, steady files/s (runs at 40 and 10 ms), best of %d\n", size, size, repeat);
    std::printf("%6s %10s %10s %8s %11s %8s %9s\n", "cores", "files/s", "serial", "x serial", "efficiency", "CPU",
                "peak MiB");
    double oneCore = 0;
    for (unsigned cores : counts) {
        Measure m;
        if (!MeasureIn(cores, size, repeat, m)) {
            std::fprintf(stderr, "bench_export_cores: the run on %u cores failed\n", cores);
            return 1;
        }
        if (cores == 1) oneCore = m.rate;
        const double efficiency = oneCore > 0 ? m.rate / (cores * oneCore) : 0;
        std::printf("%6u %10.1f %10.1f %8.2f %10.0f%% %8.2f %9.0f\n", cores, m.rate, m.serialRate,
                    m.rate / m.serialRate, efficiency * 100, m.cpu, m.peakMiB);
        std::fflush(stdout);
    }
    return 0;
}
