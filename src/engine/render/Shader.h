#pragma once
#include <memory>
#include <string>

#include "engine/core/EngineObject.h"

namespace Lumek {

// A shader by name. Materials name their shader; drawing looks the name up
// in the player's compiled shaders, and a name the player does not know
// draws with the fallback (the main texture times _Color).
class Shader final : public EngineObject {
public:
    explicit Shader(std::string name) : EngineObject(std::move(name)) {}

    // The one Shader of that name in the process, made on first request. A
    // name the player has no shader for gives a Shader that keeps that name
    // (so content keeps saying what it asked for) and draws with the fallback.
    static std::shared_ptr<Shader> Find(const std::string& name);

    // Whether the player compiles a shader of this name (else the fallback draws).
    bool isSupported() const;
};

}  // namespace Lumek
