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
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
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

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](timeval t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

class Child {
public:
    explicit Child(const fs::path& root) : _root(root) {
        Lumek::Content::WriteFileSet(root / "builtin", Lumek::Content::BuiltinFiles());
        Lumek::Content::WriteFileSet(root / "resources", Lumek::Content::SampleResourceFiles());
        Lumek::BuiltinResources::SetDirectory((root / "builtin").string());
        LumekAvatar::ResourceLoader::ResourceDirectory = (root / "resources").string();
        Lumek::Log::SetFilter(Lumek::LogType::Exception);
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

// Pins this process to the first `cores` CPUs it may use.
bool Pin(unsigned cores) {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return false;
    cpu_set_t pinned;
    CPU_ZERO(&pinned);
    unsigned taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &pinned);
            ++taken;
        }
    return sched_setaffinity(0, sizeof pinned, &pinned) == 0;
}

// Runs the measure in a child pinned to `cores` CPUs.
bool MeasureIn(unsigned cores, int size, int repeat, Measure& measure) {
    int channel[2];
    if (pipe(channel) != 0) return false;
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        int status = 1;
        std::random_device random;
        const fs::path root = fs::temp_directory_path() / ("bench-cores-" + std::to_string(random()));
        try {
            if (!Pin(cores)) throw std::runtime_error("cannot pin the process");
            Measure result = Child(root).Run(size, repeat);
            status = write(channel[1], &result, sizeof result) == sizeof result ? 0 : 1;
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "bench_export_cores: %s\n", failure.what());
        }
        fs::remove_all(root);
        _exit(status);
    }
    close(channel[1]);
    const bool read = child > 0 && ::read(channel[0], &measure, sizeof measure) == sizeof measure;
    close(channel[0]);
    int status = 0;
    if (child > 0) waitpid(child, &status, 0);
    return read && WIFEXITED(status) && WEXITSTATUS(status) == 0;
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
    std::vector<unsigned> counts;
    for (unsigned cores : {1u, 2u, 4u, 8u})
        if (cores < all) counts.push_back(cores);
    counts.push_back(all);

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
