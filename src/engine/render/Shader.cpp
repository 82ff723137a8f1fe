/*
 * Interns shaders by name in a static map that owns them, so a Shader stays alive once found and
 * equal names give the same pointer.
 */
#include "engine/render/Shader.h"

#include <map>
#include <mutex>

#include "engine/render/gl/GlShaderLibrary.h"

namespace Lumek {

std::shared_ptr<Shader> Shader::Find(const std::string& name) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<Shader>, std::less<>> shaders;
    // Held over lookup and creation, so two threads cannot both make one name.
    std::lock_guard lock(mutex);
    auto& shader = shaders[name];
    if (!shader) shader = std::make_shared<Shader>(name);
    return shader;
}

bool Shader::isSupported() const {
    return Name() == Gl::GlShaderLibrary::UnlitTexture || Name() == Gl::GlShaderLibrary::UnlitSkin;
}

}  // namespace Lumek
