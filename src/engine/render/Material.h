#pragma once
#include <glm/glm.hpp>

#include <map>
#include <memory>
#include <string>

#include "engine/core/EngineObject.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace Lumek {

// How a surface is drawn: a shader, named colours and a main texture. A copy
// has the same shader, colours and texture (the texture is shared, not
// copied); renderers make such copies as their own instances.
class Material final : public EngineObject {
public:
    explicit Material(std::shared_ptr<Shader> shader = Shader::Find("Unlit/Texture"));
    Material(const Material& other);
    Material& operator=(const Material&) = delete;

    std::shared_ptr<Shader> shader;
    std::shared_ptr<Texture> mainTexture;

    void SetColor(const std::string& name, glm::vec4 colour) { _colors[name] = colour; }
    // The colour of that name; one never set reads as opaque white, which is
    // also what drawing uses for it.
    glm::vec4 GetColor(const std::string& name) const;
    bool HasColor(const std::string& name) const { return _colors.count(name) != 0; }
    const std::map<std::string, glm::vec4>& Colors() const { return _colors; }

    // The main texture when it is set and not destroyed, else null.
    Texture* LiveMainTexture() const;
    // Whether drawing may leave pixels see-through: _Color with alpha below
    // 1, or a main texture that may hold transparent pixels.
    bool MayBeTransparent() const;

private:
    std::map<std::string, glm::vec4> _colors;
};

}  // namespace Lumek
