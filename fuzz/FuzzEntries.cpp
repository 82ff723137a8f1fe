#include "fuzz/FuzzEntries.h"

#include <libdeflate.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Model/Resource/AvatarAccessory.h"
#include "Model/Resource/AvatarAnimation.h"
#include "apps/lumek-avatar/ScriptLine.h"
#include "Model/Export/ExportConfig.h"
#include "bridge/ModuleHost.h"
#include "content/ArchiveBuilder.h"
#include "content/SampleAnimations.h"
#include "engine/anim/AnimationClip.h"
#include "engine/assets/AssetArchive.h"
#include "engine/assets/GltfReader.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Log.h"
#include "engine/core/Player.h"
#include "engine/json/JsonRecord.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/SceneObject.h"
#include "export/ExportScene.h"
#include "fuzz/FuzzWorkspace.h"
#include "loader/ResourceLoader.h"

namespace LumekFuzz {
namespace {

using LumekAvatar::ResourceLoader;

[[noreturn]] void Finding(const std::string& what) {
    std::fprintf(stderr, "fuzz finding: %s\n", what.c_str());
    std::abort();
}

// Runs `work`; a clear error is an accepted answer to bad input.
template <class Work>
void RejectsClearly(Work&& work) {
    try {
        work();
    } catch (const std::runtime_error& failure) {
        if (*failure.what() == '\0') Finding("an error without a message");
    }
}

std::string Text(Input input) { return std::string(input.begin(), input.end()); }

// Log lines go nowhere (they are still formatted and redacted): a fuzzer's
// output is for its findings. LUMEK_FUZZ_LOG=1 keeps them on standard error,
// to see what an input did (with the bridge's callbacks).
bool Verbose() {
    static const bool verbose = [] {
        const char* setting = std::getenv("LUMEK_FUZZ_LOG");
        return setting && std::string_view(setting) == "1";
    }();
    return verbose;
}

void QuietLog() {
    static const bool quiet = [] {
        if (!Verbose()) Lumek::Log::ClearSinks();
        return true;
    }();
    (void)quiet;
}

// Where the bridge target's host calls go while an input runs.
std::vector<HostCall>* recordedCalls = nullptr;

// The host the bridge target talks to, made once: the player lives for the
// process, as on a device. Host calls that carry a document must carry JSON.
LumekAvatar::ModuleHost& BridgeHost() {
    static LumekAvatar::ModuleHost* const host = [] {
        QuietLog();
        FuzzWorkspace::Get();
        auto* made = new LumekAvatar::ModuleHost(LumekAvatar::ModuleHostOptions{96, 160});
        made->SetCallback([](const std::string&, const std::string& method, const std::optional<std::string>& arg) {
            if (Verbose()) std::fprintf(stderr, "callback %s %s\n", method.c_str(), arg.value_or("").c_str());
            if ((method == "onAvatarExported" || method == "onSetAvatarAccessory") &&
                !(arg && nlohmann::json::accept(*arg)))
                Finding(method + " carries no JSON document: " + arg.value_or("(none)"));
            if (recordedCalls) recordedCalls->push_back({method, arg});
        });
        return made;
    }();
    return *host;
}

// Whether the exporter would accept the request and then render more than
// MaxExportPixelFrames: frames of every valid entry, for as many frame
// intervals as the longest sample clip has.
bool IsHeavyExport(const std::string& document) {
    using LumekAvatar::AvatarExport;
    std::shared_ptr<LumekAvatar::Model::Export::ExportConfig> config;
    try {
        config = Lumek::Json::FromJson<LumekAvatar::Model::Export::ExportConfig>(document);
    } catch (const std::runtime_error&) {
        return false;
    }
    if (!config || config->duration < 1 || config->duration > 1000) return false;
    double pixels = 0;
    for (const auto& entry : config->properties) {
        if (!entry || entry->width < 1 || entry->height < 1 || entry->width > AvatarExport::ExportScene::MaxFrameSize ||
            entry->height > AvatarExport::ExportScene::MaxFrameSize)
            continue;
        pixels += double(entry->width) * entry->height;
    }
    if (pixels > double(AvatarExport::ExportScene::MaxRunPixels)) return false;
    float longest = 0;
    for (const auto& clip : Lumek::Content::SampleAnimations::Clips()) longest = std::max(longest, clip.length);
    return pixels * std::ceil(longest * 1000.0 / config->duration) > MaxExportPixelFrames;
}

// Archives and descriptors need a running player for the objects they make:
// the bridge's, when one process runs both, or one made for the purpose.
Lumek::Player& AssetPlayer() {
    QuietLog();
    if (!Lumek::Player::HasCurrent()) new Lumek::Player();
    return Lumek::Player::Current();
}

std::string AssetName(const std::string& entry) {
    const auto dot = entry.rfind('.');
    return dot == std::string::npos ? entry : entry.substr(0, dot);
}

void CheckScriptLine(std::string_view line, const LumekCli::ScriptLine& parsed) {
    if (const auto* command = std::get_if<LumekCli::HostCommandLine>(&parsed)) {
        if (command->method.empty() || command->method.front() == '@')
            Finding("a host command line without a command name: " + std::string(line));
        if (!line.ends_with(command->argument) && !std::string(line).ends_with(command->argument + "\r"))
            Finding("a command argument that is not the end of its line: " + std::string(line));
    } else if (const auto* frames = std::get_if<LumekCli::FramesDirective>(&parsed)) {
        if (frames->frames < 0 || frames->frames > LumekCli::MaxFramesPerDirective)
            Finding("@frames outside its bounds: " + std::string(line));
    } else if (const auto* wait = std::get_if<LumekCli::WaitDirective>(&parsed)) {
        if (wait->callback.empty() || !std::isfinite(wait->seconds) || wait->seconds <= 0 ||
            wait->seconds > LumekCli::MaxWaitSeconds)
            Finding("@wait outside its bounds: " + std::string(line));
    }
}

std::uint32_t ReadBigEndian(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}

// The bytes with the CRC of every whole chunk after a PNG signature set to
// match the chunk's type and data; other bytes come back as they are.
std::vector<std::uint8_t> WithPngChecksumsMended(Input input) {
    static constexpr std::uint8_t Signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> bytes(input.begin(), input.end());
    if (bytes.size() < sizeof Signature || !std::equal(std::begin(Signature), std::end(Signature), bytes.begin()))
        return bytes;
    for (std::size_t at = sizeof Signature; bytes.size() - at >= 12;) {
        const std::uint64_t length = ReadBigEndian(&bytes[at]);
        if (length > bytes.size() - at - 12) break;
        const std::uint32_t crc = libdeflate_crc32(0, &bytes[at + 4], static_cast<std::size_t>(length) + 4);
        std::uint8_t* stored = &bytes[at + 8 + length];
        for (int i = 0; i < 4; ++i) stored[i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
        at += 12 + length;
    }
    return bytes;
}

void LoadPicture(Input input) {
    const auto path = FuzzWorkspace::Get().WriteScratchFile("picture", input);
    std::shared_ptr<Lumek::Texture2D> texture;
    RejectsClearly([&] { texture = ResourceLoader::LoadTexture(path.string(), true); });
    if (!texture) return;
    const Lumek::Image& pixels = texture->Pixels();
    if (pixels.width <= 0 || pixels.height <= 0 ||
        pixels.rgba.size() != static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height) * 4)
        Finding("a texture whose pixels do not fill its size");
}

}  // namespace

std::vector<HostCall> BridgeDocuments(Input input) {
    std::vector<HostCall> calls;
    if (input.empty()) return calls;
    const bool initiate = (input[0] & 1) == BridgeInitiate;
    const std::string document = Text(input.subspan(1));
    if (!initiate && IsHeavyExport(document)) return calls;
    LumekAvatar::ModuleHost& host = BridgeHost();
    FuzzWorkspace::ResetResourceSettings();
    recordedCalls = &calls;
    // The preview draws again only once an initiation shows its avatar, so an
    // input costs at most one preview picture.
    host.Command("DisableRendering");
    host.Command(initiate ? "Initiate" : "ExportAvatar", document);
    host.Frame(1.0f / 60.0f);
    host.Frame(0.25f);
    recordedCalls = nullptr;
    FuzzWorkspace::Get().ClearScratch();
    return calls;
}

void Descriptors(Input input) {
    using LumekAvatar::Model::Resource::AvatarAccessory;
    using LumekAvatar::Model::Resource::AvatarAnimation;
    AssetPlayer();
    const FuzzWorkspace& workspace = FuzzWorkspace::Get();
    FuzzWorkspace::ResetResourceSettings();
    ResourceLoader::ResourceDirectory = workspace.Scratch().string();

    workspace.WriteScratchFile("descriptor.json", input);
    RejectsClearly([] { (void)AvatarAccessory::Load("descriptor")->ToString(); });

    const auto archive = Lumek::Content::ArchiveBuilder().AddText("animation.txt", Text(input)).Finish();
    workspace.WriteScratchFile("animation.assetbundle", archive);
    RejectsClearly([] { (void)AvatarAnimation::Load("animation")->ToString(); });
    // Gives back the reference the load took, which closes the archive.
    ResourceLoader::UnloadSceneObject("animation");
    if (ResourceLoader::ReferenceCount("animation.assetbundle")) Finding("the animation archive stayed open");
    workspace.ClearScratch();
}

void Archives(Input input) {
    Lumek::Player& player = AssetPlayer();
    RejectsClearly([&] { Lumek::ReadGltf(input, "input.glb"); });

    std::shared_ptr<Lumek::AssetArchive> archive;
    RejectsClearly([&] {
        archive = Lumek::AssetArchive::LoadFromMemory(std::vector<std::uint8_t>(input.begin(), input.end()),
                                                      "input.assetbundle");
    });
    if (!archive) return;
    // A small camera in front of the copies draws them, so that their meshes,
    // materials and pictures reach the GPU.
    const auto camera = Lumek::SceneObject::Create("Camera");
    camera->GetTransform().SetLocalPosition({0.0f, 0.0f, -4.0f});
    auto& lens = camera->AddComponent<Lumek::Camera>();
    lens.fieldOfView = 90.0f;
    lens.targetTexture = std::make_shared<Lumek::RenderTexture>(32, 32, 24);
    std::vector<std::shared_ptr<Lumek::SceneObject>> copies{camera};
    for (const std::string& entry : archive->GetAllAssetNames()) {
        const std::string name = AssetName(entry);
        RejectsClearly([&] {
            if (const auto model = archive->LoadAsset<Lumek::SceneObject>(name))
                copies.push_back(Lumek::SceneObject::Instantiate(*model));
        });
        RejectsClearly([&] { archive->LoadAsset<Lumek::TextAsset>(name); });
        RejectsClearly([&] { archive->LoadAsset<Lumek::AnimationClip>(name); });
        RejectsClearly([&] { archive->LoadAsset<Lumek::Texture2D>(name); });
    }
    // The copies' animation players pose them from the archive's clips.
    player.Frame(0.25f);
    player.Frame(0.25f);
    for (const auto& copy : copies) Lumek::EngineObject::DestroyImmediate(copy);
    archive->Unload(true);
}

void Pictures(Input input) {
    QuietLog();
    LoadPicture(input);
    // The decoder refuses a PNG chunk whose checksum is wrong, so nearly every
    // change to a PNG file would meet only that check: the same bytes with
    // every chunk's checksum made right are loaded too.
    const auto mended = WithPngChecksumsMended(input);
    if (!std::equal(mended.begin(), mended.end(), input.begin(), input.end())) LoadPicture(mended);
}

void Cipher(Input input) {
    if (input.empty()) return;
    QuietLog();
    const FuzzWorkspace& workspace = FuzzWorkspace::Get();
    FuzzWorkspace::ResetResourceSettings();
    ResourceLoader::ResourceDirectory = workspace.Scratch().string();
    ResourceLoader::decryptionKey = std::string(CipherKeys[input[0] % std::size(CipherKeys)]);
    const Input stored = input.subspan(1);
    workspace.WriteScratchFile("resource", stored);

    RejectsClearly([&] {
        // Decrypted or used as stored, the bytes keep the file's length.
        if (ResourceLoader::LoadFileAsBytes("resource", false).size() != stored.size())
            Finding("decryption changed the length of the data");
    });
    RejectsClearly([] { ResourceLoader::LoadFile<std::string>("resource", false); });
    FuzzWorkspace::ResetResourceSettings();
}

void CliLines(Input input) {
    const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        try {
            CheckScriptLine(line, LumekCli::ParseScriptLine(line));
        } catch (const std::invalid_argument& failure) {
            if (*failure.what() == '\0') Finding("a script line error without a message");
        }
        start = end + 1;
    }
}

std::span<const FuzzTarget> Targets() {
    static const FuzzTarget targets[] = {
        {"bridge_documents", [](Input input) { BridgeDocuments(input); }},
        {"descriptors", Descriptors},
        {"archives", Archives},
        {"pictures", Pictures},                {"cipher", Cipher},           {"cli_lines", CliLines},
    };
    return targets;
}

}  // namespace LumekFuzz
