/*
 * Turns glTF accessors and buffer views into arrays of plain C++ values. Typed readers go through
 * Locate, directly or by way of LocateFloats; it validates the accessor, charges the result to the
 * context's budget and returns an Elements that describes where the data lies. Gather then walks
 * that description and builds the output, decoding components with Float or Unsigned. These
 * decoders check nothing themselves, so the order of locating first and gathering second is what
 * keeps their reads in bounds. ReadView skips the accessor stage and copies the range that
 * ViewBytes has checked.
 */
#include "engine/assets/GltfAccessors.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstring>

namespace Lumek::Gltf {

namespace {

std::string ComponentTypeName(int componentType)
{
    switch (componentType) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
        return "byte";
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return "unsigned byte";
    case TINYGLTF_COMPONENT_TYPE_SHORT:
        return "short";
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
        return "unsigned short";
    case TINYGLTF_COMPONENT_TYPE_INT:
        return "int";
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        return "unsigned int";
    case TINYGLTF_COMPONENT_TYPE_FLOAT:
        return "float";
    case TINYGLTF_COMPONENT_TYPE_DOUBLE:
        return "double";
    default:
        return "component type " + std::to_string(componentType);
    }
}

std::string TypeName(int type)
{
    switch (type) {
    case TINYGLTF_TYPE_SCALAR:
        return "SCALAR";
    case TINYGLTF_TYPE_VEC2:
        return "VEC2";
    case TINYGLTF_TYPE_VEC3:
        return "VEC3";
    case TINYGLTF_TYPE_VEC4:
        return "VEC4";
    case TINYGLTF_TYPE_MAT2:
        return "MAT2";
    case TINYGLTF_TYPE_MAT3:
        return "MAT3";
    case TINYGLTF_TYPE_MAT4:
        return "MAT4";
    default:
        return "type " + std::to_string(type);
    }
}

// The byte range [offset, offset + size) lies within `length` bytes.
bool Fits(std::uint64_t offset, std::uint64_t size, std::uint64_t length)
{
    // Subtracting after the first test avoids forming offset + size, which could wrap for huge
    // values. With length 12, offset 8 and size 4 fit because 4 <= 12 - 8, while size 5 does not.
    return offset <= length && size <= length - offset;
}

} // namespace

// Where the elements of a checked accessor are, and how to read their components.
struct GltfAccessors::Elements {
    // Points into the glTF model's own buffer and owns nothing, so an Elements is usable only
    // while that buffer stays alive and unchanged.
    const std::uint8_t* first = nullptr;
    // Bytes from the start of one element to the start of the next; this exceeds the element's
    // size when attributes are interleaved.
    std::size_t stride = 0;
    std::size_t count = 0;
    int componentType = 0;
    std::size_t componentSize = 0;
    bool normalized = false;

    const std::uint8_t* Element(std::size_t index) const { return first + index * stride; }

    // Reads one component as a float. Normalized integers are divided by their type's largest
    // value, so an unsigned byte of 51 becomes 51 / 255 = 0.2. The default branch takes the bytes
    // for a float, which holds because LocateFloats admits just float, unsigned byte and unsigned
    // short.
    float Float(const std::uint8_t* element, int component) const
    {
        const std::uint8_t* at = element + component * componentSize;
        switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return normalized ? *at / 255.0f : *at;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            std::uint16_t value;
            // Copying with memcpy avoids dereferencing a misaligned pointer, since neither the
            // offset nor the stride is checked for alignment.
            std::memcpy(&value, at, sizeof value);
            return normalized ? value / 65535.0f : value;
        }
        default: {
            float value;
            std::memcpy(&value, at, sizeof value);
            return value;
        }
        }
    }

    // Reads one integer component, widened to 32 bits and without regard to normalization, which
    // Locate has already refused for the integer readers. The default branch is the unsigned int
    // case; ReadIndices is the one caller that admits it.
    std::uint32_t Unsigned(const std::uint8_t* element, int component) const
    {
        const std::uint8_t* at = element + component * componentSize;
        switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return *at;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            std::uint16_t value;
            std::memcpy(&value, at, sizeof value);
            return value;
        }
        default: {
            std::uint32_t value;
            std::memcpy(&value, at, sizeof value);
            return value;
        }
        }
    }

    // Calls make with a pointer to the start of each element, in accessor order, so output index i
    // matches accessor element i. Index buffers depend on that.
    template <typename Out, typename Make>
    std::vector<Out> Gather(Make make) const
    {
        std::vector<Out> out;
        out.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            out.push_back(make(Element(i)));
        return out;
    }
};

GltfAccessors::GltfAccessors(GltfContext& context) : _context(context) {}

// Follows the view to its buffer and checks both indices before using them, then the byte range.
// The span refers to the model's data without copying or charging, so callers that allocate must
// charge the budget themselves.
std::span<const std::uint8_t> GltfAccessors::ViewBytes(int index, const std::string& owner)
{
    const tinygltf::Model& gltf = _context.Gltf();
    _context.CheckIndex(index, gltf.bufferViews.size(), "buffer view", owner);
    const tinygltf::BufferView& view = gltf.bufferViews[static_cast<std::size_t>(index)];
    const std::string viewName = "buffer view " + std::to_string(index);
    _context.CheckIndex(view.buffer, gltf.buffers.size(), "buffer", viewName);
    const std::vector<unsigned char>& data = gltf.buffers[static_cast<std::size_t>(view.buffer)].data;
    if (!Fits(view.byteOffset, view.byteLength, data.size()))
        _context.Fail(viewName + " (" + owner + ") runs past the end of buffer " + std::to_string(view.buffer) + " (" +
                      std::to_string(view.byteLength) + " bytes from byte " + std::to_string(view.byteOffset) +
                      " of " + std::to_string(data.size()) + ")");
    return std::span<const std::uint8_t>(data).subspan(view.byteOffset, view.byteLength);
}

// The common gate for accessor reads. The checks run from the cheapest facts about the accessor to
// its byte range, and the budget is charged last, so a rejected accessor costs nothing.
// outputElementSize is the size of an element in the resulting array, not in the file.
GltfAccessors::Elements GltfAccessors::Locate(int index, int type, std::initializer_list<int> componentTypes,
                                              bool integersNormalized, std::size_t outputElementSize,
                                              const std::string& usage)
{
    const tinygltf::Model& gltf = _context.Gltf();
    _context.CheckIndex(index, gltf.accessors.size(), "accessor", usage);
    const tinygltf::Accessor& accessor = gltf.accessors[static_cast<std::size_t>(index)];
    const std::string name = "accessor " + std::to_string(index) + " (" + usage + ")";

    if (accessor.sparse.isSparse)
        _context.Fail(name + " is sparse, which is not supported");
    if (accessor.type != type)
        _context.Fail(name + " is " + TypeName(accessor.type) + "; expected " + TypeName(type));
    // Anything but float counts as an integer here. The condition below demands an exact match of
    // the normalized flag: a float marked normalized fails, a color-like unsigned byte must carry
    // the flag when integersNormalized is true, and a joint or index must not.
    const bool integer = accessor.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT;
    if (std::find(componentTypes.begin(), componentTypes.end(), accessor.componentType) == componentTypes.end() ||
        accessor.normalized != (integer && integersNormalized))
        _context.Fail(name + " stores " + (accessor.normalized ? "normalized " : "") +
                      ComponentTypeName(accessor.componentType) + ", which this use does not take");
    // Refusing empty accessors lets the range check below compute count - 1 without wrapping, and
    // lets callers rely on a non-empty result, as ReadAnimations does when it takes the last key
    // time.
    if (accessor.count == 0)
        _context.Fail(name + " has no elements");
    if (accessor.bufferView < 0)
        _context.Fail(name + " has no buffer view; accessors without data are not supported");
    // Must precede the use of the view's byteStride, because ViewBytes is what proves the view
    // index valid.
    const std::span<const std::uint8_t> view = ViewBytes(accessor.bufferView, name);
    const std::size_t byteStride = gltf.bufferViews[static_cast<std::size_t>(accessor.bufferView)].byteStride;

    Elements elements;
    elements.componentType = accessor.componentType;
    elements.componentSize = static_cast<std::size_t>(tinygltf::GetComponentSizeInBytes(accessor.componentType));
    elements.normalized = accessor.normalized;
    const std::size_t elementSize =
        elements.componentSize * static_cast<std::size_t>(tinygltf::GetNumComponentsInType(accessor.type));
    // A stride of zero means tightly packed elements, so a VEC3 of floats then advances 12 bytes
    // at a time. A smaller explicit stride would make elements overlap and is refused.
    elements.stride = byteStride != 0 ? byteStride : elementSize;
    if (elements.stride < elementSize)
        _context.Fail(name + " has elements of " + std::to_string(elementSize) + " bytes, more than the stride of " +
                      std::to_string(elements.stride));
    // The last element must end within the view. Dividing first keeps huge
    // counts from overflowing.
    const std::size_t room = view.size();
    // For a 48-byte view with offset 0, element size 12 and stride 16, (48 - 0 - 12) / 16 = 2, so
    // count - 1 may be at most 2. Three elements pass, the last occupying bytes 32 to 43. The
    // first two conditions must come first, since they keep the subtractions in the third from
    // wrapping.
    if (accessor.byteOffset > room || elementSize > room - accessor.byteOffset ||
        accessor.count - 1 > (room - accessor.byteOffset - elementSize) / elements.stride)
        _context.Fail(name + " runs past the end of its buffer view " + std::to_string(accessor.bufferView) + " (" +
                      std::to_string(accessor.count) + " elements of " + std::to_string(elementSize) +
                      " bytes every " + std::to_string(elements.stride) + " from byte " +
                      std::to_string(accessor.byteOffset) + " of " + std::to_string(room) + ")");
    elements.count = accessor.count;
    elements.first = view.data() + accessor.byteOffset;
    // Charged by output size because reading can widen the data: a VEC4 of unsigned bytes takes 4
    // bytes in the file but 16 as a glm::vec4.
    _context.Charge(static_cast<std::uint64_t>(elements.count) * outputElementSize, name);
    return elements;
}

// Maps a Storage choice to the component types Locate should accept. Integers are admitted only in
// normalized form, so they end up in [0, 1].
GltfAccessors::Elements GltfAccessors::LocateFloats(int index, int type, Storage storage,
                                                    std::size_t outputElementSize, const std::string& usage)
{
    if (storage == Storage::Float)
        return Locate(index, type, {TINYGLTF_COMPONENT_TYPE_FLOAT}, false, outputElementSize, usage);
    return Locate(index, type,
                  {TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                   TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT},
                  true, outputElementSize, usage);
}

std::vector<float> GltfAccessors::ReadScalars(int accessor, const std::string& usage)
{
    const Elements e = LocateFloats(accessor, TINYGLTF_TYPE_SCALAR, Storage::Float, sizeof(float), usage);
    return e.Gather<float>([&](const std::uint8_t* at) { return e.Float(at, 0); });
}

std::vector<glm::vec2> GltfAccessors::ReadVec2(int accessor, Storage storage, const std::string& usage)
{
    const Elements e = LocateFloats(accessor, TINYGLTF_TYPE_VEC2, storage, sizeof(glm::vec2), usage);
    return e.Gather<glm::vec2>([&](const std::uint8_t* at) { return glm::vec2(e.Float(at, 0), e.Float(at, 1)); });
}

std::vector<glm::vec3> GltfAccessors::ReadVec3(int accessor, const std::string& usage)
{
    const Elements e = LocateFloats(accessor, TINYGLTF_TYPE_VEC3, Storage::Float, sizeof(glm::vec3), usage);
    return e.Gather<glm::vec3>(
        [&](const std::uint8_t* at) { return glm::vec3(e.Float(at, 0), e.Float(at, 1), e.Float(at, 2)); });
}

std::vector<glm::vec4> GltfAccessors::ReadVec4(int accessor, Storage storage, const std::string& usage)
{
    const Elements e = LocateFloats(accessor, TINYGLTF_TYPE_VEC4, storage, sizeof(glm::vec4), usage);
    return e.Gather<glm::vec4>([&](const std::uint8_t* at) {
        return glm::vec4(e.Float(at, 0), e.Float(at, 1), e.Float(at, 2), e.Float(at, 3));
    });
}

std::vector<glm::mat4> GltfAccessors::ReadMat4(int accessor, const std::string& usage)
{
    const Elements e = LocateFloats(accessor, TINYGLTF_TYPE_MAT4, Storage::Float, sizeof(glm::mat4), usage);
    return e.Gather<glm::mat4>([&](const std::uint8_t* at) {
        // Gathers the sixteen components in stored order first, because they may lie unaligned in
        // the buffer and so cannot be handed to glm in place.
        float values[16];
        for (int i = 0; i < 16; ++i)
            values[i] = e.Float(at, i);
        return glm::make_mat4(values);  // both column-major
    });
}

std::vector<glm::u16vec4> GltfAccessors::ReadJoints(int accessor, const std::string& usage)
{
    const Elements e =
        Locate(accessor, TINYGLTF_TYPE_VEC4,
               {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT}, false,
               sizeof(glm::u16vec4), usage);
    // Narrowing to 16 bits loses nothing, as only unsigned bytes and shorts were accepted above.
    return e.Gather<glm::u16vec4>([&](const std::uint8_t* at) {
        return glm::u16vec4(e.Unsigned(at, 0), e.Unsigned(at, 1), e.Unsigned(at, 2), e.Unsigned(at, 3));
    });
}

// Widens the three index types to 32 bits, so callers need not know the stored width. The values
// are not compared with a vertex count here.
std::vector<std::uint32_t> GltfAccessors::ReadIndices(int accessor, const std::string& usage)
{
    const Elements e = Locate(accessor, TINYGLTF_TYPE_SCALAR,
                              {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                               TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT},
                              false, sizeof(std::uint32_t), usage);
    return e.Gather<std::uint32_t>([&](const std::uint8_t* at) { return e.Unsigned(at, 0); });
}

std::vector<std::uint8_t> GltfAccessors::ReadView(int index, const std::string& usage)
{
    const std::span<const std::uint8_t> bytes = ViewBytes(index, usage);
    // The charge comes before the copy, so a view that exceeds the budget fails without
    // allocating.
    _context.Charge(bytes.size(), usage);
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

} // namespace Lumek::Gltf
