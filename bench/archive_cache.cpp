// The asset archive cache: opening an accessory archive of about 200 KB cold
// (read, open, parse, copy) and copying a scene object out of an archive
// already in the cache. Each is measured in the same iterations as its floor,
// so the figures are ratios: the cold open against reading and opening the
// archive without the cache, the cached copy against copying the template
// directly.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <random>

#include "content/ArchiveBuilder.h"
#include "content/GltfBuilder.h"
#include "content/MeshBuilder.h"
#include "engine/assets/AssetArchive.h"
#include "engine/core/Log.h"
#include "engine/core/Player.h"
#include "engine/image/PngEncoder.h"
#include "engine/platform/Files.h"
#include "engine/scene/SceneObject.h"
#include "loader/ResourceLoader.h"

namespace {

using Clock = std::chrono::steady_clock;
using LumekAvatar::ResourceLoader;
namespace fs = std::filesystem;

constexpr const char* Name = "hat_bench";

// A textured accessory: a finely divided ellipsoid and a noisy 160x160
// picture, so that the archive holds about 200 KB that deflate cannot shrink
// much, like a real mesh and its texture.
std::vector<std::uint8_t> AccessoryArchive() {
    Lumek::Content::MeshBuilder mesh;
    mesh.BeginSubmesh(0);
    mesh.AddEllipsoid(glm::vec3(0.0f), glm::vec3(0.2f, 0.1f, 0.2f), {}, 48, 96);

    Lumek::Image picture{160, 160, std::vector<std::uint8_t>(160 * 160 * 4)};
    std::mt19937 random(3);
    for (auto& byte : picture.rgba) byte = static_cast<std::uint8_t>(random());

    Lumek::Content::GltfBuilder model;
    const int root = model.AddNode(Name);
    const int part = model.AddNode("brim", root);
    Lumek::Content::MaterialSpec material;
    material.texture = model.AddPicture("hat", Lumek::PngEncoder().Encode(picture), "image/png");
    model.AddMaterial(material);
    model.SetMesh(part, model.AddMesh("brim", mesh.Finish()));
    return Lumek::Content::ArchiveBuilder().Add(std::string(Name) + ".glb", model.ToGlb()).Finish();
}

// A resource directory with the archive, set up for the whole run.
struct Setup {
    Setup() : directory(fs::temp_directory_path() / "lumek-bench-archive-cache") {
        fs::create_directories(directory);
        archive = AccessoryArchive();
        Lumek::Files::WriteAllBytesAtomic((directory / (std::string(Name) + ".assetbundle")).string(), archive);
        ResourceLoader::ResourceDirectory = directory.string();
        // As in normal operation: the bridge lets only exception reports through.
        Lumek::Log::SetFilter(Lumek::LogType::Exception);
    }
    ~Setup() { fs::remove_all(directory); }

    fs::path directory;
    std::vector<std::uint8_t> archive;
    Lumek::Player player;
};

Setup& Shared() {
    static Setup setup;
    return setup;
}

// Runs both in every iteration, in alternating order, and reports each one's
// time per call and the first's time over the second's.
void MeasurePair(benchmark::State& state, const std::function<void()>& measured, const std::function<void()>& floor,
                 const char* floorName) {
    std::array<Clock::duration, 2> times{};
    const std::array<const std::function<void()>*, 2> runs = {&measured, &floor};
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        for (int i = 0; i < 2; ++i) {
            const int run = flip ? i : 1 - i;
            const auto start = Clock::now();
            (*runs[run])();
            times[run] += Clock::now() - start;
        }
    }
    const double calls = static_cast<double>(state.iterations());
    const auto micros = [&](int run) { return std::chrono::duration<double, std::micro>(times[run]).count() / calls; };
    state.counters["us_per_call"] = micros(0);
    state.counters[std::string(floorName) + "_us"] = micros(1);
    state.counters["ratio"] = micros(0) / micros(1);
    state.counters["archive_KB"] = static_cast<double>(Shared().archive.size()) / 1024.0;
}

// One copy through the cache, given back and destroyed: the measured work.
void LoadThroughCache() {
    auto copy = ResourceLoader::LoadSceneObject(Name);
    ResourceLoader::UnloadSceneObject(Name);
    ResourceLoader::DestroySceneObject(copy);
}

// A cold open: the cache misses, reads the file, opens and parses the
// archive and copies the object; then gives it all back. Floor: the same
// read, open, parse and copy without the cache.
void BM_ColdOpen(benchmark::State& state) {
    Setup& setup = Shared();
    const std::string path = (setup.directory / (std::string(Name) + ".assetbundle")).string();
    MeasurePair(
        state,
        LoadThroughCache,
        [&] {
            auto archive = Lumek::AssetArchive::LoadFromMemory(Lumek::Files::ReadAllBytes(path), path);
            auto copy = Lumek::SceneObject::Instantiate(*archive->LoadAsset<Lumek::SceneObject>(Name));
            archive->Unload(true);
            Lumek::EngineObject::DestroyImmediate(copy);
        },
        "uncached_open");
}

// A copy from an archive that stays in the cache (one reference held for the
// whole run), given back and destroyed again. Floor: copying and destroying
// the template directly.
void BM_CachedLoadSceneObject(benchmark::State& state) {
    Shared();
    const auto archive = ResourceLoader::LoadAssetArchive(std::string(Name) + ".assetbundle");
    const auto original = archive->LoadAsset<Lumek::SceneObject>(Name);
    MeasurePair(
        state,
        LoadThroughCache,
        [&] {
            auto copy = Lumek::SceneObject::Instantiate(*original);
            Lumek::EngineObject::DestroyImmediate(copy);
        },
        "instantiate");
    ResourceLoader::UnloadSceneObject(Name);
}

BENCHMARK(BM_ColdOpen)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_CachedLoadSceneObject)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
