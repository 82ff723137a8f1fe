/*
 * Turns text messages from the host into work on the avatar preview and exporter, and sends
 * results back as static calls on a bound host class. A command arrives through a handler
 * registered in the constructor, finds its component on one of the two scene objects and acts on
 * it. Replies pass from a static forwarder through the current bridge to CallHost, which drops
 * them while no class is bound. Awake must therefore have set the bridge, and Initiate or
 * ExportAvatar must have bound a class, before the host hears anything.
 */
#include "bridge/AppLinks.h"

#include "Model/Export/ExportConfig.h"
#include "Model/Export/ExportResult.h"
#include "Model/Resource/AvatarAccessory.h"
#include "Model/Resource/AvatarAnimation.h"
#include "avatar/Avatar.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/core/Player.h"
#include "engine/core/Time.h"
#include "engine/json/JsonRecord.h"
#include "export/AvatarExport.h"
#include "loader/ResourceLoader.h"
#include "preview/AvatarPreview.h"
#include "util/JsonArray.h"
#include "util/Utils.h"

namespace LumekAvatar {

using Lumek::Log;
using Model::Export::ExportConfig;
using Model::Export::ExportResult;
using Model::Resource::AvatarAccessory;
using Model::Resource::AvatarAnimation;

namespace {

// Process-wide, like the host class binding on a device: both outlive the
// bridge component. The current bridge is held, not referred to, so that
// once its scene object is gone the forwarders still reach the bound class
// through it (its callbacks need nothing of the scene).
std::shared_ptr<AppLinks> currentBridge;
std::shared_ptr<Lumek::HostClass> boundHostClass;

// Absent and empty count as the same, so a document can send "" for a field it leaves out.
bool IsSet(const std::optional<std::string>& text) { return text && !text->empty(); }

// Looks the component up on each call, so nothing is cached between commands. A missing one throws
// with a message that reaches the host when the caller reports failures, as RunAvatarCommand and
// ExportAvatar do.
template <class T>
T& FindComponent(const Lumek::Ref<Lumek::SceneObject>& object, const char* what) {
    T* component = object->template GetComponent<T>();
    if (!component) throw Lumek::NullReferenceException(std::string("No ") + what + " on " + object->Name());
    return *component;
}

// The key a document carries is a secret of the process from now on: the log
// drops it wherever a later line might show it.
template <class Record>
void ProtectKey(const Record& record) {
    if (IsSet(record.decryptionKey)) Log::AddSecret(*record.decryptionKey);
}

}  // namespace

// The strings are the method names the host sends, so renaming one breaks the host even though
// this code still compiles. Commands that use no text are registered with handlers that take no
// argument.
AppLinks::AppLinks() {
    RegisterMessage("Initiate", [this](const std::string& a) { Initiate(a); });
    RegisterMessage("DisableRendering", [this] { DisableRendering(); });
    RegisterMessage("SetSkinColor", [this](const std::string& a) { SetSkinColor(a); });
    RegisterMessage("SetFaceTexture", [this](const std::string& a) { SetFaceTexture(a); });
    RegisterMessage("SetAvatarAccessory", [this](const std::string& a) { SetAvatarAccessory(a); });
    RegisterMessage("UnsetAvatarAccessory", [this](const std::string& a) { UnsetAvatarAccessory(a); });
    RegisterMessage("SetAvatarAnimation", [this](const std::string& a) { SetAvatarAnimation(a); });
    RegisterMessage("ExportAvatar", [this](const std::string& a) { ExportAvatar(a); });
    RegisterMessage("Pause", [this] { Pause(); });
    RegisterMessage("Resume", [this] { Resume(); });
    RegisterMessage("UnloadUnity", [this] { UnloadUnity(); });
}

void AppLinks::Awake() {
    Log::SetFilter(Lumek::LogType::Exception);
    // This needs the shared owner of the component, which does not exist yet in the constructor.
    // It must come before OnUnityStarted, which reaches the host only through currentBridge.
    currentBridge = std::static_pointer_cast<AppLinks>(shared_from_this());
    OnUnityStarted();
}

// Null until the first Awake and again after ResetProcessState. A later bridge's Awake replaces
// the pointer, so callers should fetch it anew rather than keep it.
AppLinks* AppLinks::Instance() { return currentBridge.get(); }

std::shared_ptr<Lumek::HostClass> AppLinks::BoundHostClass() { return boundHostClass; }

void AppLinks::ResetProcessState() {
    currentBridge.reset();
    boundHostClass.reset();
}

// Replaces any earlier binding; calls made from here on go to the new class.
void AppLinks::Bind(const std::string& className) {
    boundHostClass = Lumek::HostClass::Bind(className);
    Log::Info("Bound host class " + className);
}

void AppLinks::Initiate(const std::string& document) {
    // The key is not yet known to the log at this point, so the raw text has to be redacted before
    // it is written.
    Log::Info("Initiate:\n" + RedactKey(document));
    auto configuration = Lumek::Json::FromJson<Configuration>(document);
    if (!configuration) throw Lumek::ArgumentException("Initiate needs a Configuration document");
    ProtectKey(*configuration);
    // Assigned even when the document has no path, which clears an earlier directory. The key
    // below differs: a document without one leaves the earlier key in force.
    ResourceLoader::ResourceDirectory = configuration->path;
    if (IsSet(configuration->decryptionKey)) ResourceLoader::decryptionKey = configuration->decryptionKey;
    Log::Info("> ResourceDirectory: " + ResourceLoader::ResourceDirectory.value_or(""));
    // Binding comes before the preview starts, so that callbacks made while the avatar loads
    // already have a class to go to.
    if (IsSet(configuration->reflection)) Bind(*configuration->reflection);
    auto& preview = FindComponent<AvatarPreview>(avatarPreview, "AvatarPreview");
    // The work goes on as a routine of this component, so returning from here does not mean that
    // the avatar is ready.
    StartRoutine(preview.InitiateAvatar(configuration));
}

void AppLinks::DisableRendering() {
    Log::Info("DisableRendering");
    // Runs outside RunAvatarCommand, so a missing preview throws to the caller and sends no
    // onErrorMessage.
    FindComponent<AvatarPreview>(avatarPreview, "AvatarPreview").SetCameraEnabled(false);
}

// Shared frame of the avatar commands: the lookup and the work both run inside the try, so a
// missing preview is reported like a failed load. With SetFaceTexture, path "a.png" and failure
// text "x", the host gets "SetFaceTexture(a.png): x". Work must announce success as its last step,
// since a throw before that skips the announcement.
template <class Work>
void AppLinks::RunAvatarCommand(const std::string& name, const std::string& argument,
                                const std::string& errorPrefix, Work work) {
    Log::Info(name + ": " + argument);
    try {
        auto& preview = FindComponent<AvatarPreview>(avatarPreview, "AvatarPreview");
        work(preview);
    } catch (const std::exception& failure) {
        Log::Exception(failure);
        OnErrorMessage(errorPrefix + failure.what());
    }
}

// Sends no success callback; the host hears only of a failure.
void AppLinks::SetSkinColor(const std::string& id) {
    RunAvatarCommand("SetSkinColor", id, "SetSkinColor: " + id + "\n",
                     [&](AvatarPreview& preview) { preview.avatar->SetSkinAttributes(id); });
}

void AppLinks::SetFaceTexture(const std::string& path) {
    RunAvatarCommand("SetFaceTexture", path, "SetFaceTexture(" + path + "): ", [&](AvatarPreview& preview) {
        preview.avatar->SetFaceTexture(path);
        OnSetFaceTexture();
    });
}

void AppLinks::SetAvatarAccessory(const std::string& id) {
    RunAvatarCommand("SetAvatarAccessory", id, "SetAvatarAccessory(" + id + "): ", [&](AvatarPreview& preview) {
        auto accessory = AvatarAccessory::Load(id);
        preview.avatar->SetAccessory(accessory);
        // Reports the whole list of worn accessories instead of the one id, because putting one on
        // can take others off.
        OnSetAvatarAccessory(preview.avatar->CurrentAccessoryIds());
    });
}

void AppLinks::UnsetAvatarAccessory(const std::string& id) {
    RunAvatarCommand("UnsetAvatarAccessory", id, "UnsetAvatarAccessory(" + id + "): ",
                     [&](AvatarPreview& preview) {
                         // The accessory is loaded here too, since UnsetAccessory takes the loaded
                         // object and not its id; an id that fails to load ends in the error
                         // message.
                         auto accessory = AvatarAccessory::Load(id);
                         preview.avatar->UnsetAccessory(accessory);
                         OnSetAvatarAccessory(preview.avatar->CurrentAccessoryIds());
                     });
}

void AppLinks::SetAvatarAnimation(const std::string& id) {
    RunAvatarCommand("SetAvatarAnimation", id, "SetAvatarAnimation(" + id + "): ", [&](AvatarPreview& preview) {
        auto animation = AvatarAnimation::Load(id);
        preview.avatar->SetAnimation(animation);
        OnSetAvatarAnimation();
    });
}

void AppLinks::ExportAvatar(const std::string& document) {
    Log::Info("ExportAvatar:\n" + RedactKey(document));
    auto config = Lumek::Json::FromJson<ExportConfig>(document);
    // Thrown before the try below, so an unusable document gives neither an error message nor an
    // export result.
    if (!config) throw Lumek::ArgumentException("ExportAvatar needs an ExportConfig document");
    ProtectKey(*config);
    // Unlike Initiate, an export without a path keeps the directory already set.
    if (IsSet(config->path)) {
        ResourceLoader::ResourceDirectory = config->path;
        Log::Info("> ResourceDirectory: " + *config->path);
    }
    // Binds only when no class is bound yet, so an export cannot redirect callbacks away from the
    // class that Initiate chose.
    if (!boundHostClass && IsSet(config->reflection)) Bind(*config->reflection);
    if (IsSet(config->decryptionKey)) ResourceLoader::decryptionKey = config->decryptionKey;
    try {
        FindComponent<AvatarExport>(avatarExport, "AvatarExport").Export(config);
    } catch (const std::exception& failure) {
        Log::Exception(failure);
        OnErrorMessage(std::string("ExportAvatar: ") + failure.what());
        // A default result follows the error, so that a host waiting for onAvatarExported also
        // gets its end signal after a failure.
        OnAvatarExported(ExportResult());
    }
}

void AppLinks::Pause() { Lumek::Time::SetTimeScale(0); }

// Sets the scale to 1 whatever it was before; no earlier value is remembered.
void AppLinks::Resume() { Lumek::Time::SetTimeScale(1); }

// Leaves a request with the current player, which the embedding host can poll through
// ModuleHost::UnloadRequested.
void AppLinks::UnloadUnity() { Lumek::Player::Current().RequestUnload(); }

// Forwarders: log, then act through the current bridge, destroyed or not.
// Before the first bridge the call has nowhere to go and is dropped like a
// call without a bound class.
namespace {
template <class Call>
void ThroughCurrentBridge(Call call) {
    if (AppLinks* bridge = AppLinks::Instance()) call(*bridge);
}
}  // namespace

void AppLinks::OnInitiated() {
    Log::Info("OnInitiated");
    ThroughCurrentBridge([](AppLinks& b) { b.onInitiated(); });
}

void AppLinks::OnAvatarExported(const ExportResult& result) {
    Log::InfoFormat("OnAvatarExported\n{0}", result);
    const std::string json = Lumek::Json::ToJson(result);
    ThroughCurrentBridge([&](AppLinks& b) { b.onAvatarExported(json); });
}

void AppLinks::OnSetFaceTexture() {
    Log::Info("OnSetFaceTexture");
    ThroughCurrentBridge([](AppLinks& b) { b.onSetFaceTexture(); });
}

void AppLinks::OnSetAvatarAnimation() {
    Log::Info("OnSetAvatarAnimation");
    ThroughCurrentBridge([](AppLinks& b) { b.onSetAvatarAnimation(); });
}

void AppLinks::OnSetAvatarAccessory(const std::vector<std::string>& ids) {
    // The check avoids building the dump when the filter would discard the line.
    if (Log::WouldEmit(Lumek::LogType::Log)) Log::Info("OnSetAvatarAccessory: " + Utils::Dump(ids));
    const std::string json = JsonArray::ToJson(ids);
    ThroughCurrentBridge([&](AppLinks& b) { b.onSetAvatarAccessory(json); });
}

void AppLinks::OnErrorMessage(const std::string& message) {
    ThroughCurrentBridge([&](AppLinks& b) { b.onErrorMessage(message); });
}

void AppLinks::OnUnityStarted() {
    ThroughCurrentBridge([](AppLinks& b) { b.onUnityStarted(); });
}

// An absent argument and an empty one differ: nullopt calls the method without parameters, while
// "" still passes one string.
void AppLinks::CallHost(const std::string& method, const std::optional<std::string>& argument) {
    if (!boundHostClass) return;
    if (argument) {
        boundHostClass->CallStatic(method, *argument);
    } else {
        boundHostClass->CallStatic(method);
    }
}

// These names are the static methods the bound host class is called with, so they must match it
// letter for letter.
void AppLinks::onInitiated() { CallHost("onInitiated"); }
void AppLinks::onAvatarExported(const std::string& json) { CallHost("onAvatarExported", json); }
void AppLinks::onSetFaceTexture() { CallHost("onSetFaceTexture"); }
void AppLinks::onSetAvatarAccessory(const std::string& json) { CallHost("onSetAvatarAccessory", json); }
void AppLinks::onSetAvatarAnimation() { CallHost("onSetAvatarAnimation"); }
void AppLinks::onErrorMessage(const std::string& message) { CallHost("onErrorMessage", message); }
void AppLinks::onUnityStarted() { CallHost("onUnityStarted"); }

}  // namespace LumekAvatar
