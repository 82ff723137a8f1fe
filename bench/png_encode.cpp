// PNG encoding of exported avatar frames: the player's PngEncoder against
// libpng at its defaults, on frames of the size and kind an export writes.
#include "engine/image/Image.h"
#include "engine/image/LibpngEncoder.h"
#include "engine/image/PngEncoder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>

namespace {

using Lumek::Image;

// Signed distance to an ellipse-like blob, negative inside.
float Blob(float x, float y, float cx, float cy, float rx, float ry)
{
    const float dx = (x - cx) / rx;
    const float dy = (y - cy) / ry;
    return (std::sqrt(dx * dx + dy * dy) - 1.0f) * std::min(rx, ry);
}

// How much of the frame the figure fills.
enum FrameKind : int {
    FullBody = 0,  // the whole figure in the middle third, about 14% of the pixels
    CloseUp = 1,   // head and body filling much of the frame, about 48% of the pixels
};

// A frame like an exported one: transparent background, a figure (head, body,
// arms, legs) shaded by a soft light, with a fabric texture and anti-aliased
// edges.
Image MakeAvatarFrame(int size, FrameKind kind)
{
    Image frame;
    frame.width = size;
    frame.height = size;
    frame.rgba.assign(static_cast<std::size_t>(size) * size * 4, 0);
    const float zoom = kind == CloseUp ? 2.2f : 1.0f;
    const float s = static_cast<float>(size) * zoom;
    const float shift = (zoom - 1.0f) * 0.5f * static_cast<float>(size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float px = x + 0.5f + shift;
            const float py = y + 0.5f + 0.6f * shift;
            const float head = Blob(px, py, 0.5f * s, 0.25f * s, 0.07f * s, 0.08f * s);
            const float body = Blob(px, py, 0.5f * s, 0.47f * s, 0.11f * s, 0.16f * s);
            const float armL = Blob(px, py, 0.36f * s, 0.46f * s, 0.03f * s, 0.14f * s);
            const float armR = Blob(px, py, 0.64f * s, 0.46f * s, 0.03f * s, 0.14f * s);
            const float legL = Blob(px, py, 0.45f * s, 0.74f * s, 0.04f * s, 0.15f * s);
            const float legR = Blob(px, py, 0.55f * s, 0.74f * s, 0.04f * s, 0.15f * s);
            const float distance = std::min({head, body, armL, armR, legL, legR});
            const float coverage = std::clamp(0.5f - distance, 0.0f, 1.0f);
            if (coverage <= 0.0f)
                continue;
            // Light from the upper left, falling off toward the figure's edge.
            const float rim = std::clamp(-distance / (0.05f * s), 0.0f, 1.0f);
            const float light = 0.35f + 0.65f * rim * std::clamp(1.2f - (px + py) / (1.6f * s), 0.3f, 1.0f);
            const bool skin = head == distance;
            const float weave = skin ? 1.0f : 0.92f + 0.08f * std::sin(px * 0.9f) * std::sin(py * 0.9f);
            const float r = (skin ? 235.0f : 60.0f) * light * weave;
            const float g = (skin ? 190.0f : 110.0f) * light * weave;
            const float b = (skin ? 160.0f : 190.0f) * light * weave;
            std::uint8_t* pixel = frame.rgba.data() + (static_cast<std::size_t>(y) * size + x) * 4;
            pixel[0] = static_cast<std::uint8_t>(r);
            pixel[1] = static_cast<std::uint8_t>(g);
            pixel[2] = static_cast<std::uint8_t>(b);
            pixel[3] = static_cast<std::uint8_t>(255.0f * coverage);
        }
    }
    return frame;
}

// The frame for a benchmark's first two arguments: size and kind.
const Image& Frame(const benchmark::State& state)
{
    static std::map<std::pair<std::int64_t, std::int64_t>, Image> frames;
    const auto key = std::make_pair(state.range(0), state.range(1));
    auto found = frames.find(key);
    if (found == frames.end())
        found = frames.emplace(key, MakeAvatarFrame(static_cast<int>(key.first), static_cast<FrameKind>(key.second))).first;
    return found->second;
}

void SetFrameCounters(benchmark::State& state, const Image& frame, std::size_t bytes)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame.rgba.size()));
    state.SetLabel(state.range(1) == CloseUp ? "close-up" : "full body");
    state.counters["png_bytes"] = static_cast<double>(bytes);
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Arguments: frame size, frame kind, libdeflate level.
void BM_PngEncoder(benchmark::State& state)
{
    const Image& frame = Frame(state);
    Lumek::PngEncoder encoder(static_cast<int>(state.range(2)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::vector<std::uint8_t> png = encoder.Encode(frame);
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    SetFrameCounters(state, frame, bytes);
}

// Arguments: frame size, frame kind.
void BM_Libpng(benchmark::State& state)
{
    const Image& frame = Frame(state);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::vector<std::uint8_t> png = Lumek::EncodePngWithLibpng(frame);
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    SetFrameCounters(state, frame, bytes);
}

// Both encoders on the same frame in every iteration, so the ratios come from
// one run on one machine: speed_ratio is libpng's time over ours (higher is
// better), size_ratio our file size over libpng's (lower is better).
// Arguments: frame size, frame kind, libdeflate level.
void BM_PngEncoderVsLibpng(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const Image& frame = Frame(state);
    Lumek::PngEncoder encoder(static_cast<int>(state.range(2)));
    Clock::duration ours{};
    Clock::duration libpng{};
    std::size_t ourBytes = 0;
    std::size_t libpngBytes = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const std::vector<std::uint8_t> fast = encoder.Encode(frame);
        const Clock::time_point middle = Clock::now();
        const std::vector<std::uint8_t> reference = Lumek::EncodePngWithLibpng(frame);
        const Clock::time_point end = Clock::now();
        ours += middle - start;
        libpng += end - middle;
        ourBytes = fast.size();
        libpngBytes = reference.size();
        benchmark::DoNotOptimize(fast.data());
        benchmark::DoNotOptimize(reference.data());
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = std::chrono::duration<double, std::milli>(ours).count() / iterations;
    state.counters["libpng_ms"] = std::chrono::duration<double, std::milli>(libpng).count() / iterations;
    state.counters["speed_ratio"] = std::chrono::duration<double>(libpng) / std::chrono::duration<double>(ours);
    state.counters["size_ratio"] = static_cast<double>(ourBytes) / static_cast<double>(libpngBytes);
    state.SetLabel(state.range(1) == CloseUp ? "close-up" : "full body");
}

BENCHMARK(BM_PngEncoder)->ArgsProduct({{512, 1024}, {FullBody, CloseUp}, {1, 2}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libpng)->ArgsProduct({{512, 1024}, {FullBody, CloseUp}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngEncoderVsLibpng)->ArgsProduct({{512, 1024}, {FullBody, CloseUp}, {1, 2}})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
