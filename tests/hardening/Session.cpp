/*
 * Runs a module host inside the test process and records what it answers. Construction writes the
 * content to a scratch folder, clears process-wide state, then builds the host and hooks up the
 * recording. Commands go straight to the host, and time moves only when a caller steps frames, so
 * waiting means stepping until a recorded call turns up. Counting and waiting read the same list
 * of calls, so clearing it starts them from zero. The log filter and the built-in directory are
 * process-wide: sessions in one process must follow one another, not overlap.
 */
#include "hardening/Session.h"

#include <algorithm>

#include "avatar/Avatar.h"
#include "bridge/AppLinks.h"
#include "content/SampleContent.h"
#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/assets/BuiltinResources.h"
#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/GlError.h"
#include "loader/ResourceLoader.h"
#include "preview/AvatarPreview.h"

namespace LumekAvatar::Testing {

// Generating the content paints pictures and builds models: once per process.
const Lumek::Content::FileSet& SampleFiles() {
    static const Lumek::Content::FileSet files = Lumek::Content::SampleResourceFiles();
    return files;
}

namespace {

const Lumek::Content::FileSet& SkeletonFiles() {
    static const Lumek::Content::FileSet files = Lumek::Content::BuiltinFiles();
    return files;
}

}  // namespace

Session::Session(SessionOptions options) : _options(std::move(options)) {
    Lumek::Content::WriteFileSet(_folder.Path() / "builtin", SkeletonFiles());
    Lumek::Content::WriteFileSet(ResourceDir(), SampleFiles(), _options.contentKey);
    std::filesystem::create_directories(FrameDir());
    Lumek::BuiltinResources::SetDirectory((_folder.Path() / "builtin").string());

    // Static values left by an earlier session in this process would otherwise let a command
    // succeed without its own path or key.
    AppLinks::ResetProcessState();
    ResourceLoader::ResourceDirectory = std::nullopt;
    ResourceLoader::decryptionKey = std::nullopt;
    // Added before the host is built, so that entries logged during its construction are captured
    // too.
    Lumek::Log::AddSink(_log);
    _host = std::make_unique<ModuleHost>(ModuleHostOptions{360, 640});
    // Set after the host exists, because the bridge narrows the log to exception reports.
    if (_options.everyLogLevel) Lumek::Log::SetFilter(Lumek::LogType::Log);
    // The callback holds `this`, which stays valid because a Session can't be copied or moved.
    _host->SetCallback([this](const std::string&, const std::string& method, const std::optional<std::string>& arg) {
        _calls.push_back({method, arg});
    });
}

Session::~Session() {
    // The host goes first, while the call list, the log sink and the files it may still use exist;
    // the folder is removed after this body, with the members.
    _host.reset();
    Lumek::Log::RemoveSink(_log);
    Lumek::Log::SetFilter(Lumek::LogType::Log);
    Lumek::BuiltinResources::SetDirectory("");
}

// Asking for the device is the probe. Only a missing display becomes a reason to skip; other
// exceptions reach the test.
std::optional<std::string> Session::NoDisplay() {
    try {
        Lumek::RenderSystem::Of(Player()).Device();
    } catch (const Lumek::Gl::GlNoDisplayError& failure) {
        return failure.what();
    }
    return std::nullopt;
}

nlohmann::json Session::InitiateDocument() const {
    nlohmann::json document = {{"path", ResourceDir().string()},
                               {"reflection", "com.example.AvatarHost"},
                               {"face", Resource("faces/smile.png")},
                               {"animation", "idle"},
                               {"skin", "3"},
                               {"defaultAccessories", {"hair_short", "shirt_tee"}},
                               {"currentAccessories", {"hair_short", "shirt_tee", "glasses_round"}}};
    if (!_options.contentKey.empty()) document["decryptionKey"] = _options.contentKey;
    return document;
}

nlohmann::json Session::ExportDocument(const std::vector<ExportEntry>& entries, int duration) const {
    // Starts as an array so that no entries gives [] and not null.
    nlohmann::json properties = nlohmann::json::array();
    for (const ExportEntry& entry : entries)
        properties.push_back({{"animation", entry.animation},
                              {"width", entry.width},
                              {"height", entry.height},
                              {"fileName", entry.fileName}});
    nlohmann::json document = {{"path", ResourceDir().string()},
                               {"exportPath", FrameDir().string()},
                               {"reflection", "com.example.AvatarHost"},
                               {"duration", duration},
                               {"face", Resource("faces/smile.png")},
                               {"skin", "3"},
                               {"accessory", {"hair_short", "shirt_tee", "glasses_round"}},
                               {"properties", properties}};
    if (!_options.contentKey.empty()) document["decryptionKey"] = _options.contentKey;
    return document;
}

void Session::Command(const std::string& method, const std::string& argument) { _host->Command(method, argument); }

void Session::Frames(int count) {
    for (int frame = 0; frame < count; ++frame) _host->Frame(1.0f / 60.0f);
}

bool Session::FramesUntil(const std::string& method, int count, int maxFrames) {
    // `count` is a total since the records were last cleared, so a call already recorded steps no
    // frame. The default 120 frames are two seconds of module time.
    for (int frame = 0; frame < maxFrames && Count(method) < count; ++frame) _host->Frame(1.0f / 60.0f);
    return Count(method) >= count;
}

bool Session::Initiate(const nlohmann::json& document) {
    // Counted before the command, so an earlier answer can't satisfy the wait: with one
    // onInitiated recorded, it waits for a second.
    const int before = Count("onInitiated");
    Command("Initiate", document.dump());
    return FramesUntil("onInitiated", before + 1);
}

std::vector<std::string> Session::Methods() const {
    std::vector<std::string> methods;
    for (const HostCall& call : _calls) methods.push_back(call.method);
    return methods;
}

int Session::Count(const std::string& method) const {
    return static_cast<int>(
        std::count_if(_calls.begin(), _calls.end(), [&](const HostCall& call) { return call.method == method; }));
}

Avatar* Session::PreviewAvatar() {
    // Each link may be missing before the first initiation, and a missing one gives null.
    Lumek::SceneObject* stage = Player().GetScene().Find("AvatarPreview");
    auto* preview = stage ? stage->GetComponent<AvatarPreview>() : nullptr;
    return preview ? preview->avatar.Get() : nullptr;
}

std::string Session::CurrentAnimation() {
    Avatar* avatar = PreviewAvatar();
    auto* player = avatar ? avatar->GetSceneObject().GetComponentInChildren<Lumek::Animation>() : nullptr;
    const auto clip = player ? player->clip() : nullptr;
    return clip ? clip->Name() : "";
}

int Session::ExportScenesLeft() {
    int count = 0;
    for (const auto& root : Player().GetScene().Roots()) count += root->Name().starts_with("container:") ? 1 : 0;
    return count;
}

std::vector<std::string> Session::FrameFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(FrameDir()))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified. Names sort as text, so "a_10" comes before "a_2".
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace LumekAvatar::Testing
