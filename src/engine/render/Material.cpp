/*
 * Copies materials and answers what drawing asks of them, passing over destroyed textures.
 */
#include "engine/render/Material.h"

namespace Lumek {

Material::Material(std::shared_ptr<Shader> shader) : shader(std::move(shader)) {}

// The base class gets only the name; the colours are copied, so later SetColor calls on either
// material leave the other alone.
Material::Material(const Material& other)
    : EngineObject(other.Name()), shader(other.shader), mainTexture(other.mainTexture), _colors(other._colors) {}

glm::vec4 Material::GetColor(const std::string& name) const {
    auto found = _colors.find(name);
    return found != _colors.end() ? found->second : glm::vec4(1.0f);
}

Texture* Material::LiveMainTexture() const {
    return mainTexture && !mainTexture->IsDestroyed() ? mainTexture.get() : nullptr;
}

bool Material::MayBeTransparent() const {
    // An unset _Color has alpha 1, so the texture then decides.
    if (GetColor("_Color").a < 1.0f) return true;
    const Texture* texture = LiveMainTexture();
    return texture && texture->MayBeTransparent();
}

}  // namespace Lumek
