/*
 * Colours the avatar's skin and changes its face picture. Skin colours go to the renderers' own
 * materials and are remembered, so that SetAccessory and UnsetAccessory can apply them again to
 * new objects. The face picture goes to shared materials and is not remembered.
 */
#include <string_view>

#include "avatar/Avatar.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "loader/ResourceLoader.h"

namespace LumekAvatar {

namespace {

constexpr std::string_view SkinShader = "Lumek/Unlit-Skin";
constexpr std::string_view FaceObjectPrefix = "m_facial";

}  // namespace

void Avatar::SetSkinAttributes(const std::string& id) {
    // Find would reject an empty text as not being a number.
    if (id.empty()) return;
    SetSkinAttributes(SkinAttributes::Find(id));
}

void Avatar::SetSkinAttributes(std::shared_ptr<SkinAttributes> attributes) {
    if (!attributes) return;
    _skinAttributes = std::move(attributes);
    for (const auto& material : OwnMaterials(GetSceneObject())) {
        if (!material->shader || material->shader->Name() != SkinShader) continue;
        material->SetColor("_SkinColor", _skinAttributes->SkinColor());
        material->SetColor("_ShadowColor", _skinAttributes->ShadowColor());
        material->SetColor("_LightColor", _skinAttributes->LightColor());
    }
}

void Avatar::SetFaceTexture(const std::string& path) {
    Lumek::Log::Info("SetFaceTexture: " + path);
    // Loaded first, so a failure leaves the faces unchanged.
    const auto texture = ResourceLoader::LoadTexture(path, true);
    // The shared material changes, so every renderer and every avatar built
    // from the same asset shows the new face.
    for (auto* renderer : GetSceneObject().GetComponentsInChildren<Lumek::Renderer>()) {
        if (!renderer->Name().starts_with(FaceObjectPrefix)) continue;
        if (const auto material = renderer->sharedMaterial()) {
            // Looked up in Awake, which must have run before this.
            material->shader = _unlitTextureShader;
            material->mainTexture = texture;
        }
    }
}

}  // namespace LumekAvatar
