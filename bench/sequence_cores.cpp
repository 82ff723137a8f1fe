// A glTF sequence (lumek-avatar render --every) at 1, 2, 4, 8 and all the
// cores this process may use, each in a child process pinned to that many
// CPUs: frames drawn on render threads, encoded and written as PNG files on
// the writer's pool, as the command does.
//   frames/s   steady rate, net of start-up: from two runs that differ only
//              in their length (--seconds 1 and 4, every 10 ms);
//   encode     the PNG encoder alone on one thread, on the same frames: the
//              floor of one core;
//   CPU        cores busy during the longer run;
//   peak RSS   the child's peak resident memory.
// Parallel efficiency at n cores = rate(n) / (n x rate(1)).
//
//   build/bin/bench_sequence_cores [--model FILE.glb] [--size 512] [--repeat 2]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "engine/image/PngEncoder.h"
#include "engine/platform/Cores.h"
#include "engine/platform/Files.h"
#include "export/FrameWriter.h"
#include "preview/ModelSequence.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::int32_t EveryMs = 10;

struct Measure {
    double rate = 0;          // frames/s, steady
    double encodeSeconds = 0; // PngEncoder alone, per frame, one thread
    double cpu = 0;           // cores busy
    double peakMiB = 0;
};

// Seconds for the sequence of `seconds` into `out`; counts its frames.
double Run(const std::vector<std::uint8_t>& model, const std::string& name, int size, float seconds,
           const fs::path& out, int& frames, double& cpu, Lumek::Image* sample) {
    fs::remove_all(out);
    fs::create_directories(out);
    LumekAvatar::ModelSequenceOptions options;
    options.everyMs = EveryMs;
    options.seconds = seconds;
    options.width = options.height = size;
    const double cpuStart = BenchSupport::CpuSeconds();
    const auto start = Clock::now();
    LumekAvatar::FrameWriter writer;
    frames = LumekAvatar::ModelSequence::Render(model, name, options, [&](LumekAvatar::ModelSequence::Frame&& frame) {
        if (sample && frame.index == frame.count / 2) *sample = frame.picture;
        writer.Write((out / ("f_" + std::to_string(frame.index) + ".png")).string(), frame.picture);
    });
    writer.WaitAll();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    cpu = (BenchSupport::CpuSeconds() - cpuStart) / elapsed;
    return elapsed;
}

Measure MeasureHere(const std::string& path, int size, int repeat) {
    const BenchSupport::ScratchFolder scratch("bench-sequence-");
    const fs::path& out = scratch.Path();
    const auto model = Lumek::Files::ReadAllBytes(path);
    Measure measure;
    double shortest = 1e300, longest = 1e300;
    int shortFrames = 0, longFrames = 0;
    Lumek::Image sample;
    for (int i = 0; i < repeat; ++i) {
        double ignored = 0, busy = 0;
        shortest = std::min(shortest, Run(model, path, size, 1.0f, out, shortFrames, ignored, &sample));
        const double seconds = Run(model, path, size, 4.0f, out, longFrames, busy, nullptr);
        if (seconds < longest) {
            longest = seconds;
            measure.cpu = busy;
        }
    }
    measure.rate = (longFrames - shortFrames) / (longest - shortest);
    Lumek::PngEncoder encoder;
    constexpr int Encodes = 20;
    const auto start = Clock::now();
    for (int i = 0; i < Encodes; ++i) encoder.Encode(sample);
    measure.encodeSeconds = std::chrono::duration<double>(Clock::now() - start).count() / Encodes;
    measure.peakMiB = BenchSupport::PeakResidentMiB();
    return measure;
}

}  // namespace

int main(int argc, char** argv) {
    std::string model = std::string(LUMEK_SOURCE_DIR) + "/../shared/testdata/gltf/CesiumMan/CesiumMan.glb";
    int size = 512;
    int repeat = 2;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--model") model = argv[i + 1];
        else if (option == "--size") size = std::max(16, std::atoi(argv[i + 1]));
        else if (option == "--repeat") repeat = std::max(1, std::atoi(argv[i + 1]));
    }
    if (!fs::exists(model)) {
        std::fprintf(stderr, "bench_sequence_cores: no model at %s (give --model FILE.glb)\n", model.c_str());
        return 1;
    }
    std::printf("%s every %d ms, %dx%d, steady frames/s (1 s and 4 s), best of %d\n", model.c_str(), EveryMs, size,
                size, repeat);
    std::printf("%6s %10s %14s %11s %8s %9s\n", "cores", "frames/s", "encode floor", "efficiency", "CPU", "peak MiB");
    double oneCore = 0;
    for (unsigned cores : BenchSupport::CoreCounts(Lumek::UsableCores())) {
        Measure m;
        if (!BenchSupport::MeasureInChild(cores, [&] { return MeasureHere(model, size, repeat); }, m)) {
            std::fprintf(stderr, "bench_sequence_cores: the run on %u cores failed\n", cores);
            return 1;
        }
        if (cores == 1) oneCore = m.rate;
        std::printf("%6u %10.1f %10.1f f/s %10.0f%% %8.2f %9.0f\n", cores, m.rate, cores / m.encodeSeconds,
                    oneCore > 0 ? m.rate / (cores * oneCore) * 100 : 0, m.cpu, m.peakMiB);
        std::fflush(stdout);
    }
    return 0;
}
