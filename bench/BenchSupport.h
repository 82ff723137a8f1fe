#pragma once
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Model/Export/ExportConfig.h"
#include "content/SampleContent.h"
#include "engine/assets/BuiltinResources.h"
#include "engine/core/Log.h"
#include "loader/ResourceLoader.h"

// What the export benchmarks share: the sample request, CPU and memory
// figures, and runs in child processes pinned to some of the cores.
namespace BenchSupport {

// A new folder under the system's temporary folder, removed with the object.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& prefix) {
        std::random_device random;
        _path = std::filesystem::temp_directory_path() / (prefix + std::to_string(random()));
    }
    ~ScratchFolder() { std::filesystem::remove_all(_path); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

// Writes the skeleton and the sample resources under `root` and points the
// player and the module at them, with the log quiet but for exceptions.
inline void UseSampleContent(const std::filesystem::path& root) {
    Lumek::Content::WriteFileSet(root / "builtin", Lumek::Content::BuiltinFiles());
    Lumek::Content::WriteFileSet(root / "resources", Lumek::Content::SampleResourceFiles());
    Lumek::BuiltinResources::SetDirectory((root / "builtin").string());
    LumekAvatar::ResourceLoader::ResourceDirectory = (root / "resources").string();
    Lumek::Log::SetFilter(Lumek::LogType::Exception);
}

// The options of the export benchmarks: --repeat N, --keep DIR (where the
// files go instead of a scratch folder).
struct RunOptions {
    int repeat;
    std::optional<std::filesystem::path> keep;

    static RunOptions Parse(int argc, char** argv, int defaultRepeat) {
        RunOptions options{defaultRepeat, std::nullopt};
        for (int i = 1; i + 1 < argc; i += 2) {
            const std::string option = argv[i];
            if (option == "--repeat") options.repeat = std::max(1, std::atoi(argv[i + 1]));
            else if (option == "--keep") options.keep = argv[i + 1];
        }
        return options;
    }
};

// The shortest of `repeat` measures (seconds).
template <class F>
double Best(int repeat, F&& measure) {
    double best = 1e300;
    for (int i = 0; i < repeat; ++i) best = std::min(best, measure());
    return best;
}

// The three scenes of the sample avatar's export.
inline const char* const Animations[] = {"idle", "wave", "jump"};

// The sample avatar (face, skin, three accessories) in idle, wave and jump,
// `size` pixels square, `duration` ms apart, into `out`.
inline std::shared_ptr<LumekAvatar::Model::Export::ExportConfig> SampleRequest(const std::string& resources,
                                                                               const std::string& out, int size,
                                                                               std::int32_t duration) {
    auto config = std::make_shared<LumekAvatar::Model::Export::ExportConfig>();
    config->exportPath = out;
    config->duration = duration;
    config->face = resources + "/faces/smile.png";
    config->skin = "2";
    config->accessory = {"shirt_tee", "hair_short", "glasses_round"};
    for (const char* animation : Animations) config->AddProperty(animation, size, size, std::string(animation) + "_");
    return config;
}

// The peak resident memory of this process so far, in MiB (0 where unknown;
// Linux: VmHWM).
inline double PeakResidentMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// User and system seconds this process has used.
inline double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](timeval t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// 1, 2, 4 and 8 below `all`, then `all`.
inline std::vector<unsigned> CoreCounts(unsigned all) {
    std::vector<unsigned> counts;
    for (unsigned cores : {1u, 2u, 4u, 8u})
        if (cores < all) counts.push_back(cores);
    counts.push_back(all);
    return counts;
}

// Pins this process to the first `cores` CPUs it may use.
inline bool Pin(unsigned cores) {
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

// Runs `measure` (giving a trivially copyable Result) in a child process
// pinned to `cores` CPUs, so that every thread it starts, the driver's too,
// sees only those.
template <class Result, class Measure>
bool MeasureInChild(unsigned cores, Measure&& measure, Result& result) {
    int channel[2];
    if (pipe(channel) != 0) return false;
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        int status = 1;
        try {
            if (!Pin(cores)) throw std::runtime_error("cannot pin the process");
            const Result measured = measure();
            status = write(channel[1], &measured, sizeof measured) == sizeof measured ? 0 : 1;
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "benchmark child on %u cores: %s\n", cores, failure.what());
        }
        _exit(status);
    }
    close(channel[1]);
    const bool received = child > 0 && read(channel[0], &result, sizeof result) == sizeof result;
    close(channel[0]);
    int status = 0;
    if (child > 0) waitpid(child, &status, 0);
    return received && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace BenchSupport
