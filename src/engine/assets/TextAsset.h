#pragma once
#include <string>

#include "engine/core/EngineObject.h"

namespace Lumek {

// The text of a .txt or .json entry of an asset archive, byte for byte.
class TextAsset final : public EngineObject {
public:
    TextAsset(std::string name, std::string text) : EngineObject(std::move(name)), text(std::move(text)) {}

    std::string text;
};

}  // namespace Lumek
