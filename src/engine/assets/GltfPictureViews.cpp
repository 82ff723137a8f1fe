#include "engine/assets/GltfPictureViews.h"

#include "engine/assets/ModelError.h"

// The JSON parser tinygltf itself is built on.
#include <nlohmann/json.hpp>

#include <climits>
#include <cstdint>
#include <optional>

namespace Lumek::Gltf {

namespace {

using Json = nlohmann::json;

[[noreturn]] void Fail(const std::string& file, const std::string& what)
{
    throw ModelError(file + ": " + what);
}

// tinygltf reads indices as int, cutting larger numbers down, so an index it
// would see must be a whole number in int's range.
std::optional<std::size_t> IndexMember(const Json& object, const char* key, const std::string& owner,
                                       const std::string& file)
{
    const auto found = object.find(key);
    if (found == object.end())
        return std::nullopt;
    if (!found->is_number_integer() || *found < 0 || *found > INT_MAX)
        Fail(file, owner + " has a " + key + " that is not a valid index");
    return found->get<std::size_t>();
}

// Unsigned sizes as tinygltf reads them: anything but an unsigned integer
// counts as absent.
std::optional<std::uint64_t> SizeMember(const Json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_unsigned())
        return std::nullopt;
    return found->get<std::uint64_t>();
}

const Json* ArrayElement(const Json& document, const char* key, std::size_t index)
{
    const auto found = document.find(key);
    if (found == document.end() || !found->is_array() || index >= found->size() || !(*found)[index].is_object())
        return nullptr;
    return &(*found)[index];
}

// Keeps only the members this check reads, so the parsed document stays small
// whatever else the file holds (such as embedded buffers).
bool KeepMember(int depth, Json::parse_event_t event, Json& parsed)
{
    if (event != Json::parse_event_t::key)
        return true;
    if (depth == 1)
        return parsed == "images" || parsed == "bufferViews" || parsed == "buffers";
    if (depth == 3)
        return parsed == "bufferView" || parsed == "buffer" || parsed == "byteLength" || parsed == "byteOffset";
    return true;
}

} // namespace

void CheckPictureViews(std::string_view json, const std::string& file)
{
    const Json document = Json::parse(json.begin(), json.end(), KeepMember, false);
    if (document.is_discarded())
        Fail(file, "the glTF JSON is not valid JSON");
    if (!document.is_object())
        return;
    const auto images = document.find("images");
    if (images == document.end() || !images->is_array())
        return;
    for (std::size_t i = 0; i < images->size(); ++i) {
        const Json& image = (*images)[i];
        if (!image.is_object())
            continue;
        const std::string imageName = "image " + std::to_string(i);
        const std::optional<std::size_t> viewIndex = IndexMember(image, "bufferView", imageName, file);
        const Json* view = viewIndex ? ArrayElement(document, "bufferViews", *viewIndex) : nullptr;
        if (!view)
            continue;
        const std::string viewName = "buffer view " + std::to_string(*viewIndex);
        const std::optional<std::size_t> bufferIndex = IndexMember(*view, "buffer", viewName, file);
        const Json* buffer = bufferIndex ? ArrayElement(document, "buffers", *bufferIndex) : nullptr;
        const std::optional<std::uint64_t> viewLength = SizeMember(*view, "byteLength");
        const std::optional<std::uint64_t> bufferLength = buffer ? SizeMember(*buffer, "byteLength") : std::nullopt;
        if (!viewLength || !bufferLength)
            continue;
        const std::uint64_t offset = SizeMember(*view, "byteOffset").value_or(0);
        if (offset > *bufferLength || *viewLength > *bufferLength - offset)
            Fail(file, viewName + " of " + imageName + " runs past the end of buffer " + std::to_string(*bufferIndex));
    }
}

} // namespace Lumek::Gltf
