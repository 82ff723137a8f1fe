#pragma once
#include <glm/glm.hpp>

namespace Lumek {

// An axis-aligned box, from its lowest to its highest corner.
struct Bounds {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};

    glm::vec3 center() const { return (min + max) * 0.5f; }
    glm::vec3 size() const { return max - min; }
    bool operator==(const Bounds&) const = default;
};

}  // namespace Lumek
