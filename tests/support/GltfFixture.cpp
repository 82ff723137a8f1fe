/*
 * Builds a glTF model in memory and writes it as .glb or .gltf bytes. The Add methods append to
 * one tinygltf model and return the index of the new entry, which callers pass on to later calls,
 * so data comes before the accessors' users and parents before children. All binary data goes
 * through AddView into buffer 0. Write lets tinygltf serialise the model, then passes the JSON
 * through EditJson, where a caller's hook can change what tinygltf wrote; for .glb the container
 * is rebuilt around the new JSON.
 */
#include "GltfFixture.h"

#include <sstream>
#include <stdexcept>

namespace Lumek::Testing {

namespace {

int LastIndex(std::size_t size)
{
    return static_cast<int>(size) - 1;
}

// A view of the vector's own memory, valid only while the vector lives unchanged. The bytes keep
// the machine's order, and glTF buffers are little-endian, so the host must be too.
template <typename T>
std::span<const std::uint8_t> AsBytes(const std::vector<T>& values)
{
    return {reinterpret_cast<const std::uint8_t*>(values.data()), values.size() * sizeof(T)};
}

std::vector<std::uint8_t> ToBytes(const std::string& text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Little-endian, as the GLB container is: 10 01 00 00 gives 272. The top byte is cast first so
// that its shift cannot overflow an int.
std::uint32_t ReadU32(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

void AppendU32(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A .glb with its JSON chunk replaced by edit(JSON), the rest kept.
std::vector<std::uint8_t> RepackGlb(const std::vector<std::uint8_t>& glb,
                                    const std::function<std::string(const std::string&)>& edit)
{
    // A GLB starts with 12 bytes of magic, version and total length; then come the JSON chunk's
    // length at 12, its type at 16 and its text at 20.
    const std::uint32_t jsonLength = ReadU32(glb, 12);
    std::string json = edit(std::string(glb.begin() + 20, glb.begin() + 20 + jsonLength));
    // GLB chunks are padded to 4 bytes, the JSON one with spaces, which a parser skips: 21
    // characters become 24.
    json.resize((json.size() + 3) / 4 * 4, ' ');
    const std::vector<std::uint8_t> rest(glb.begin() + 20 + jsonLength, glb.end());
    std::vector<std::uint8_t> out(glb.begin(), glb.begin() + 8);
    // Both lengths are written anew because the edit may change the size of the text. The total
    // covers the 12-byte header, the 8-byte chunk header, the padded JSON and what follows it.
    AppendU32(out, static_cast<std::uint32_t>(20 + json.size() + rest.size()));
    AppendU32(out, static_cast<std::uint32_t>(json.size()));
    AppendU32(out, 0x4e4f534a);  // "JSON"
    out.insert(out.end(), json.begin(), json.end());
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

std::size_t Components(int type)
{
    return static_cast<std::size_t>(tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(type)));
}

} // namespace

// Buffer 0 and scene 0 are made at once because AddView and AddNode index them without a check.
GltfFixture::GltfFixture()
{
    model.asset.version = "2.0";
    model.asset.generator = "Lumek test fixture";
    model.buffers.emplace_back();
    model.scenes.emplace_back();
    model.defaultScene = 0;
}

int GltfFixture::AddView(std::span<const std::uint8_t> bytes)
{
    std::vector<unsigned char>& data = model.buffers[0].data;
    // Pads before the offset is taken, so each view starts at a multiple of 4, as float data
    // needs: after 10 bytes the next view starts at 12.
    data.resize((data.size() + 3) / 4 * 4, 0);
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = data.size();
    view.byteLength = bytes.size();
    data.insert(data.end(), bytes.begin(), bytes.end());
    model.bufferViews.push_back(view);
    return LastIndex(model.bufferViews.size());
}

// Gives the accessor a view of its own. `count` is in elements, not in bytes or single numbers.
int GltfFixture::AddAccessor(std::span<const std::uint8_t> bytes, int componentType, int type, std::size_t count,
                             bool normalized)
{
    tinygltf::Accessor accessor;
    accessor.bufferView = AddView(bytes);
    accessor.componentType = componentType;
    accessor.type = type;
    accessor.count = count;
    accessor.normalized = normalized;
    model.accessors.push_back(accessor);
    return LastIndex(model.accessors.size());
}

int GltfFixture::AddFloats(const std::vector<float>& values, int type)
{
    // Twelve floats of type VEC3 make 12 / 3 = 4 elements. A length that is no multiple of the
    // component count would be cut down by the division.
    return AddAccessor(AsBytes(values), TINYGLTF_COMPONENT_TYPE_FLOAT, type, values.size() / Components(type), false);
}

int GltfFixture::AddUnsignedShorts(const std::vector<std::uint16_t>& values, int type, bool normalized)
{
    return AddAccessor(AsBytes(values), TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, type, values.size() / Components(type),
                       normalized);
}

int GltfFixture::AddUnsignedBytes(const std::vector<std::uint8_t>& values, int type, bool normalized)
{
    return AddAccessor(AsBytes(values), TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, type, values.size() / Components(type),
                       normalized);
}

// A negative parent makes the node a root of scene 0; otherwise `parent` must be the index of a
// node already added.
int GltfFixture::AddNode(const std::string& name, int parent)
{
    tinygltf::Node node;
    node.name = name;
    model.nodes.push_back(node);
    const int index = LastIndex(model.nodes.size());
    if (parent < 0)
        model.scenes[0].nodes.push_back(index);
    else
        model.nodes[static_cast<std::size_t>(parent)].children.push_back(index);
    return index;
}

// The mesh has one triangle primitive with positions only; further attributes can be set on it
// afterwards, as RiggedQuad does.
int GltfFixture::AddMesh(const std::string& name, int positions, int indices, int material)
{
    tinygltf::Primitive primitive;
    primitive.mode = TINYGLTF_MODE_TRIANGLES;
    primitive.attributes["POSITION"] = positions;
    primitive.indices = indices;
    primitive.material = material;
    tinygltf::Mesh mesh;
    mesh.name = name;
    mesh.primitives.push_back(primitive);
    model.meshes.push_back(mesh);
    return LastIndex(model.meshes.size());
}

// Stores the encoded picture bytes as they are. The index returned is the texture's, which a
// material refers to, not the image's.
int GltfFixture::AddTexture(std::span<const std::uint8_t> pictureBytes, const std::string& mimeType)
{
    tinygltf::Image image;
    image.bufferView = AddView(pictureBytes);
    image.mimeType = mimeType;
    model.images.push_back(image);
    tinygltf::Texture texture;
    texture.source = LastIndex(model.images.size());
    model.textures.push_back(texture);
    return LastIndex(model.textures.size());
}

// Each animation holds one sampler and one channel, hence sampler 0. Rotations are quaternions of
// four floats and other paths take three, so three key times need 12 values for a rotation and 9
// otherwise.
int GltfFixture::AddAnimation(const std::string& name, int node, const std::string& path,
                              const std::vector<float>& times, const std::vector<float>& values,
                              const std::string& interpolation)
{
    tinygltf::AnimationSampler sampler;
    sampler.input = AddFloats(times, TINYGLTF_TYPE_SCALAR);
    sampler.output = AddFloats(values, path == "rotation" ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3);
    sampler.interpolation = interpolation;
    tinygltf::AnimationChannel channel;
    channel.sampler = 0;
    channel.target_node = node;
    channel.target_path = path;
    tinygltf::Animation animation;
    animation.name = name;
    animation.samplers.push_back(sampler);
    animation.channels.push_back(channel);
    model.animations.push_back(animation);
    return LastIndex(model.animations.size());
}

std::vector<std::uint8_t> GltfFixture::Write(bool binary) const
{
    // An empty buffer cannot be written as a data URI; a model without data
    // needs none.
    tinygltf::Model written = model;
    if (written.buffers.size() == 1 && written.buffers[0].data.empty())
        written.buffers.clear();
    tinygltf::TinyGLTF writer;
    std::ostringstream out;
    if (!writer.WriteGltfSceneToStream(&written, out, false, binary))
        throw std::runtime_error("GltfFixture: tinygltf could not write the model");
    const std::string text = out.str();
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    // The binary form carries its JSON inside the container, so the edit has to go through
    // RepackGlb; the text form is edited directly.
    return binary ? RepackGlb(bytes, [&](const std::string& json) { return EditJson(json); })
                  : ToBytes(EditJson(text));
}

std::string GltfFixture::EditJson(const std::string& text) const
{
    nlohmann::json document = nlohmann::json::parse(text);
    // An entry without properties can be written as null where glTF wants an object. Only direct
    // elements of top-level arrays are mended, and before the hook runs, so the hook finds objects
    // there.
    for (auto& [key, value] : document.items())
        if (value.is_array())
            for (nlohmann::json& element : value)
                if (element.is_null())
                    element = nlohmann::json::object();
    if (editJson)
        editJson(document);
    return document.dump();
}

std::vector<std::uint8_t> GltfFixture::Glb() const
{
    return Write(true);
}

std::vector<std::uint8_t> GltfFixture::Gltf() const
{
    return Write(false);
}

// A small complete model: a textured quad skinned to two joints, with one animation. The order of
// the calls matters, as indices returned early are used further down.
GltfFixture GltfFixture::RiggedQuad()
{
    GltfFixture f;
    const int root = f.AddNode("Root");
    f.model.nodes[static_cast<std::size_t>(root)].extras =
        tinygltf::Value(tinygltf::Value::Object{{"animationPlayer", tinygltf::Value(true)}});
    const int body = f.AddNode("Body", root);
    const int hips = f.AddNode("Hips", root);
    const int spine = f.AddNode("Spine", hips);
    // Root has no transform of its own, so Hips stands at (0, 1, 0.5) in the world and Spine at
    // (0, 1 + 0.5, 0.5) = (0, 1.5, 0.5). The inverse bind matrices below hold these negated and
    // must change with them.
    f.model.nodes[static_cast<std::size_t>(hips)].translation = {0.0, 1.0, 0.5};
    f.model.nodes[static_cast<std::size_t>(spine)].translation = {0.0, 0.5, 0.0};

    // A quad facing +Z (toward a glTF viewer's camera), lower half on Hips,
    // upper half on Spine.
    const int positions = f.AddFloats({-0.5f, 1.0f, 0.5f, 0.5f, 1.0f, 0.5f, 0.5f, 2.0f, 0.5f, -0.5f, 2.0f, 0.5f},
                                      TINYGLTF_TYPE_VEC3);
    const int normals = f.AddFloats({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, TINYGLTF_TYPE_VEC3);
    // In glTF v runs down from the top of the picture, so the lower two vertices have v = 1.
    const int uvs = f.AddFloats({0, 1, 1, 1, 1, 0, 0, 0}, TINYGLTF_TYPE_VEC2);
    // These number the entries of skin.joints, not the nodes: 0 is Hips and 1 is Spine. Each
    // vertex has four slots, of which the weights use only the first.
    const int joints = f.AddUnsignedBytes({0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, TINYGLTF_TYPE_VEC4);
    const int weights = f.AddFloats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, TINYGLTF_TYPE_VEC4);
    // Two triangles, counter-clockwise when seen from +Z, which glTF takes as the front.
    const int indices = f.AddUnsignedShorts({0, 1, 2, 0, 2, 3}, TINYGLTF_TYPE_SCALAR);

    // A 1x1 white PNG: the picture is kept as bytes, so any bytes would do,
    // but real ones keep the model useful where pictures are decoded.
    static const std::vector<std::uint8_t> whitePng = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
        0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00,
        0x00, 0x00, 0x0b, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xf8, 0x0f, 0x04, 0x00, 0x09, 0xfb, 0x03,
        0xfd, 0x68, 0xfa, 0x1c, 0xcc, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    tinygltf::Material material;
    material.name = "Skin";
    material.pbrMetallicRoughness.baseColorFactor = {1.0, 0.8, 0.6, 1.0};
    material.pbrMetallicRoughness.baseColorTexture.index = f.AddTexture(whitePng, "image/png");
    material.extras = tinygltf::Value(tinygltf::Value::Object{
        {"shader", tinygltf::Value(std::string("Lumek/Unlit-Skin"))},
        {"colors", tinygltf::Value(tinygltf::Value::Object{
                       {"_SkinColor", tinygltf::Value(tinygltf::Value::Array{tinygltf::Value(1.0), tinygltf::Value(0.8),
                                                                             tinygltf::Value(0.6), tinygltf::Value(1.0)})}})}});
    // The first material, hence the 0 passed to AddMesh below.
    f.model.materials.push_back(material);

    const int mesh = f.AddMesh("Quad", positions, indices, 0);
    // A reference into the model's vectors, so no mesh may be added while it is in use.
    tinygltf::Primitive& primitive = f.model.meshes[static_cast<std::size_t>(mesh)].primitives[0];
    primitive.attributes["NORMAL"] = normals;
    primitive.attributes["TEXCOORD_0"] = uvs;
    primitive.attributes["JOINTS_0"] = joints;
    primitive.attributes["WEIGHTS_0"] = weights;

    tinygltf::Skin skin;
    skin.name = "Rig";
    // The joint numbers of the vertices and the inverse bind matrices both follow this order.
    skin.joints = {hips, spine};
    skin.skeleton = hips;
    // Inverse bind matrices: the inverse of each joint's world translation.
    skin.inverseBindMatrices = f.AddFloats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1.0f, -0.5f, 1,
                                            1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1.5f, -0.5f, 1},
                                           TINYGLTF_TYPE_MAT4);
    f.model.skins.push_back(skin);
    tinygltf::Node& bodyNode = f.model.nodes[static_cast<std::size_t>(body)];
    bodyNode.mesh = mesh;
    bodyNode.skin = 0;

    // Spine turns a quarter about Z and back.
    const float s = 0.70710678f;
    // Quaternions are stored x, y, z, w. A quarter turn about Z is (0, 0, sin 45°, cos 45°), and
    // both of those are s. The first and last keys are the same identity, so a repeat joins
    // without a jump.
    f.AddAnimation("Wave", spine, "rotation", {0.0f, 0.75f, 1.5f}, {0, 0, 0, 1, 0, 0, s, s, 0, 0, 0, 1});
    return f;
}

} // namespace Lumek::Testing
