#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/host/HostClass.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

namespace LumekAvatar {

namespace Model::Export {
class ExportResult;
}

// The bridge: the module's only entry point for the host's commands and its
// only way back to the host (static calls of a bound host class).
class AppLinks : public Lumek::Component {
public:
    // The Initiate document.
    struct Configuration {
        std::optional<std::string> path;
        std::optional<std::string> reflection;
        std::optional<std::string> decryptionKey;
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::optional<std::string> face;
        std::optional<std::string> animation;
        std::vector<std::string> defaultAccessories;
        std::vector<std::string> currentAccessories;
        std::optional<std::string> skin;

        template <class V>
        void VisitFields(V& v) {
            v("path", path);
            v("reflection", reflection);
            v("decryptionKey", decryptionKey);
            v("width", width);
            v("height", height);
            v("face", face);
            v("animation", animation);
            v("defaultAccessories", defaultAccessories);
            v("currentAccessories", currentAccessories);
            v("skin", skin);
        }
    };

    // Set in the scene.
    Lumek::Ref<Lumek::SceneObject> avatarPreview;
    Lumek::Ref<Lumek::SceneObject> avatarExport;

    AppLinks();
    void Awake() override;

    // Host commands.
    void Initiate(const std::string& document);
    void DisableRendering();
    void SetSkinColor(const std::string& id);
    void SetFaceTexture(const std::string& path);
    void SetAvatarAccessory(const std::string& id);
    void UnsetAvatarAccessory(const std::string& id);
    void SetAvatarAnimation(const std::string& id);
    void ExportAvatar(const std::string& document);
    void Pause();
    void Resume();
    void UnloadUnity();

    // Forwarders that the other subsystems call.
    static void OnInitiated();
    static void OnAvatarExported(const Model::Export::ExportResult& result);
    static void OnSetFaceTexture();
    static void OnSetAvatarAnimation();
    static void OnSetAvatarAccessory(const std::vector<std::string>& ids);
    static void OnErrorMessage(const std::string& message);
    static void OnUnityStarted();

    // The current bridge (the last one created) and the bound host class;
    // both live for the process, also after the bridge is destroyed.
    static AppLinks* Instance();
    static std::shared_ptr<Lumek::HostClass> BoundHostClass();
    // Forgets the binding and the current bridge (a new process, in tests).
    static void ResetProcessState();

    // The document with the value of its "decryptionKey" member emptied, for
    // the log; works on any text, JSON or not.
    static std::string RedactKey(const std::string& document);

private:
    void onInitiated();
    void onAvatarExported(const std::string& json);
    void onSetFaceTexture();
    void onSetAvatarAccessory(const std::string& json);
    void onSetAvatarAnimation();
    void onErrorMessage(const std::string& message);
    void onUnityStarted();
    void CallHost(const std::string& method, const std::optional<std::string>& argument = std::nullopt);
    static void Bind(const std::string& className);

    template <class Work>
    void RunAvatarCommand(const std::string& name, const std::string& argument, const std::string& errorPrefix,
                          Work work);
};

}  // namespace LumekAvatar
