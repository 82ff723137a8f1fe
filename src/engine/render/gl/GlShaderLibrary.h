#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/gl/GlShaderProgram.h"

namespace Lumek::Gl {

// The built-in shaders by name: "Unlit/Texture" and "Lumek/Unlit-Skin".
// A name it does not know draws with the fallback, which is "Unlit/Texture"
// (the main texture times _Color), so unknown content still shows.
class GlShaderLibrary {
public:
    static constexpr std::string_view UnlitTexture = "Unlit/Texture";
    static constexpr std::string_view UnlitSkin = "Lumek/Unlit-Skin";

    // Compiles every built-in shader with the current context.
    GlShaderLibrary();

    // The shader of that exact name, or null when there is none.
    const GlShaderProgram* Find(std::string_view name) const;
    // The shader of that name, or the fallback.
    const GlShaderProgram& Get(std::string_view name) const;
    const GlShaderProgram& Fallback() const { return *_fallback; }
    std::vector<std::string> Names() const;

private:
    std::map<std::string, std::unique_ptr<GlShaderProgram>, std::less<>> _programs;
    const GlShaderProgram* _fallback;
};

}  // namespace Lumek::Gl
