#pragma once

#include "engine/assets/GltfContext.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

namespace Lumek::Gltf {

// The component types a use of an accessor allows.
enum class Storage {
    Float,
    FloatOrNormalized,  // float, or unsigned byte/short normalized to [0, 1]
};

// Reads accessors and buffer views into arrays, in glTF's own coordinates.
// Before anything is allocated, every read checks the accessor's index, type
// and component type, that it is not sparse, and that its last element ends
// within its buffer view and the view within its buffer; the result is then
// charged to the context's budget. `usage` names the use in errors, such as
// "POSITION of mesh 0, primitive 1".
class GltfAccessors {
public:
    explicit GltfAccessors(GltfContext& context);

    std::vector<float> ReadScalars(int accessor, const std::string& usage);  // float
    std::vector<glm::vec2> ReadVec2(int accessor, Storage storage, const std::string& usage);
    std::vector<glm::vec3> ReadVec3(int accessor, const std::string& usage);  // float
    std::vector<glm::vec4> ReadVec4(int accessor, Storage storage, const std::string& usage);
    std::vector<glm::mat4> ReadMat4(int accessor, const std::string& usage);  // float
    // Unsigned byte or short, not normalized.
    std::vector<glm::u16vec4> ReadJoints(int accessor, const std::string& usage);
    // Scalars of unsigned byte, short or int.
    std::vector<std::uint32_t> ReadIndices(int accessor, const std::string& usage);

    // The bytes of a buffer view.
    std::vector<std::uint8_t> ReadView(int bufferView, const std::string& usage);

private:
    struct Elements;

    // The bytes of a buffer view, checked to lie within its buffer.
    std::span<const std::uint8_t> ViewBytes(int bufferView, const std::string& owner);
    // Integer component types must be normalized when `integersNormalized`
    // is true and must not be otherwise; floats never are.
    Elements Locate(int accessor, int type, std::initializer_list<int> componentTypes, bool integersNormalized,
                    std::size_t outputElementSize, const std::string& usage);
    Elements LocateFloats(int accessor, int type, Storage storage, std::size_t outputElementSize,
                          const std::string& usage);

    GltfContext& _context;
};

} // namespace Lumek::Gltf
