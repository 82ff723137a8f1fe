/*
 * Compiles the built-in shaders once into a map that owns them and looks them up by name. Get goes
 * through Find and turns a miss into the fallback.
 */
#include "engine/render/gl/GlShaderLibrary.h"

#include "engine/render/gl/GlShaderSources.h"

namespace Lumek::Gl {

GlShaderLibrary::GlShaderLibrary() {
    auto add = [this](std::string_view name, const std::string& fragmentSource) {
        auto program = std::make_unique<GlShaderProgram>(std::string(name), fragmentSource);
        // The map holds the object through a unique_ptr, so this pointer stays valid as later
        // shaders are added.
        const GlShaderProgram* added = program.get();
        _programs.emplace(name, std::move(program));
        return added;
    };
    _fallback = add(UnlitTexture, UnlitTextureFragmentSource());
    add(UnlitSkin, UnlitSkinFragmentSource());
}

const GlShaderProgram* GlShaderLibrary::Find(std::string_view name) const {
    auto found = _programs.find(name);
    return found != _programs.end() ? found->second.get() : nullptr;
}

const GlShaderProgram& GlShaderLibrary::Get(std::string_view name) const {
    const GlShaderProgram* found = Find(name);
    return found != nullptr ? *found : *_fallback;
}

std::vector<std::string> GlShaderLibrary::Names() const {
    std::vector<std::string> names;
    // The map keeps its keys sorted, so "Lumek/Unlit-Skin" comes before "Unlit/Texture".
    for (const auto& [name, program] : _programs) names.push_back(name);
    return names;
}

}  // namespace Lumek::Gl
