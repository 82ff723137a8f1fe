#pragma once
#include <array>
#include <glm/vec4.hpp>
#include <memory>
#include <string_view>

#include "engine/core/Object.h"

namespace LumekAvatar::Model::Resource {

// One entry of the fixed skin palette: the skin colour with its shadow and
// light colours, as RGBA in 0..1.
class SkinAttributes : public Lumek::Object {
public:
    static constexpr int PaletteSize = 21;

    // The entry for a palette id given as decimal text (blanks around it and a
    // sign allowed). Not a number: FormatException; outside the 32-bit range:
    // OverflowException; outside 0..20: IndexOutOfRangeException.
    static std::shared_ptr<SkinAttributes> Find(std::string_view id);

    const glm::vec4& SkinColor() const { return _skin; }
    const glm::vec4& ShadowColor() const { return _shadow; }
    const glm::vec4& LightColor() const { return _light; }

private:
    // Texts "#RRGGBB"; alpha is 1.
    SkinAttributes(std::string_view skinColor, std::string_view shadowColor, std::string_view lightColor);

    static const std::array<std::string_view, PaletteSize> SkinColors;
    static const std::array<std::string_view, PaletteSize> ShadowColors;
    static const std::array<std::string_view, PaletteSize> LightColors;

    const glm::vec4 _skin;
    const glm::vec4 _shadow;
    const glm::vec4 _light;
};

}  // namespace LumekAvatar::Model::Resource
