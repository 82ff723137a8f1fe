/*
 * Builds asset archives in memory, so the loader tests need no binary files. GltfModel assembles a
 * JSON document and one growing byte buffer side by side: the helpers append data to the buffer
 * and return the index under which the document refers to it. The finished buffer is embedded as
 * Base64 text, and ModelArchive wraps the document in a zip through Archive.
 */
#include "loader/ArchiveFixture.h"

#include <cstring>

#include <nlohmann/json.hpp>

#include "engine/assets/ZipWriter.h"
#include "engine/image/PngEncoder.h"

namespace LumekAvatar::Testing {
namespace {

using Json = nlohmann::json;

// Turns three bytes at a time into four digits of 6 bits each. Missing bytes at the end count as 0
// and their digits are written as =: the single byte 77 gives the values 19 and 16, so TQ==.
std::string Base64(const std::vector<std::uint8_t>& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::uint32_t chunk = bytes[i] << 16 | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                                    (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        text += digits[chunk >> 18 & 63];
        text += digits[chunk >> 12 & 63];
        text += i + 1 < bytes.size() ? digits[chunk >> 6 & 63] : '=';
        text += i + 2 < bytes.size() ? digits[chunk & 63] : '=';
    }
    return text;
}

// Appends the data as a buffer view, 4-byte aligned, and returns its index.
int AddView(Json& model, std::vector<std::uint8_t>& buffer, const void* data, std::size_t size) {
    // Rounds up to a multiple of 4, so 37 bytes become 40 and 36 stay 36. Floats in a glTF buffer
    // have to start on such a boundary, and a picture of odd length may come before them.
    buffer.resize((buffer.size() + 3) / 4 * 4, 0);
    const std::size_t offset = buffer.size();
    buffer.resize(offset + size);
    std::memcpy(buffer.data() + offset, data, size);
    // On the first call the key is absent; push_back turns the null it finds into an array. The
    // new view's index is therefore the array's size less one.
    model["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", size}});
    return static_cast<int>(model["bufferViews"].size()) - 1;
}

int AddFloatAccessor(Json& model, std::vector<std::uint8_t>& buffer, const std::vector<float>& values,
                     const char* type, std::size_t count, Json min, Json max) {
    // count is in elements, not floats: nine floats of type VEC3 make 3. Neither it nor min and
    // max are derived from values, so a caller who changes the values must adjust them too.
    const int view = AddView(model, buffer, values.data(), values.size() * sizeof(float));
    model["accessors"].push_back({{"bufferView", view}, {"componentType", 5126}, {"count", count}, {"type", type},
                                  {"min", std::move(min)}, {"max", std::move(max)}});
    return static_cast<int>(model["accessors"].size()) - 1;
}

}  // namespace

std::vector<std::uint8_t> GltfModel(const std::string& name, bool picture, const std::string& clip) {
    Json model = {{"asset", {{"version", "2.0"}}}, {"scene", 0}, {"scenes", Json::array({{{"nodes", {0}}}})}};
    // Node 0 is the root and node 1 its child with the mesh. The scene and the animation channel
    // refer to them by these positions.
    model["nodes"] = Json::array({{{"name", name}, {"children", {1}}}, {{"name", name + "_mesh"}, {"mesh", 0}}});
    std::vector<std::uint8_t> buffer;

    const int positions =
        AddFloatAccessor(model, buffer, {0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3", 3, {0, 0, 0}, {1, 1, 0});
    Json primitive = {{"attributes", {{"POSITION", positions}}}};
    if (picture) {
        // Two by two pixels of four bytes each make the 16 bytes.
        const Lumek::Image image{2, 2, std::vector<std::uint8_t>(16, 200)};
        const auto png = Lumek::PngEncoder().Encode(image);
        // The picture takes a view but no accessor, so from here on the two kinds of index differ:
        // with a picture, the clip's times are accessor 1 on view 2.
        const int view = AddView(model, buffer, png.data(), png.size());
        model["images"] = Json::array({{{"bufferView", view}, {"mimeType", "image/png"}}});
        model["textures"] = Json::array({{{"source", 0}}});
        model["materials"] = Json::array({{{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}}});
        primitive["material"] = 0;
    }
    model["meshes"] = Json::array({{{"primitives", Json::array({primitive})}}});

    if (!clip.empty()) {
        const int times = AddFloatAccessor(model, buffer, {0, 1}, "SCALAR", 2, {0}, {1});
        // Two keys, at times 0 and 1, move the child from the origin to 2 along y.
        const int moves = AddFloatAccessor(model, buffer, {0, 0, 0, 0, 2, 0}, "VEC3", 2, {0, 0, 0}, {0, 2, 0});
        model["animations"] = Json::array(
            {{{"name", clip},
              {"samplers", Json::array({{{"input", times}, {"output", moves}}})},
              {"channels", Json::array({{{"sampler", 0}, {"target", {{"node", 1}, {"path", "translation"}}}}})}}});
    }
    // Has to come after the last AddView, since both the length and the encoded text are taken
    // from the buffer as it stands now.
    model["buffers"] = Json::array(
        {{{"byteLength", buffer.size()}, {"uri", "data:application/octet-stream;base64," + Base64(buffer)}}});
    const std::string text = model.dump();
    return {text.begin(), text.end()};
}

std::vector<std::uint8_t> Archive(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& entries) {
    Lumek::ZipWriter writer;
    for (const auto& [name, bytes] : entries) writer.Add(name, bytes);
    return writer.Finish();
}

std::vector<std::uint8_t> ModelArchive(const std::string& name, bool picture, const std::string& clip) {
    return Archive({{name + ".gltf", GltfModel(name, picture, clip)}});
}

}  // namespace LumekAvatar::Testing
