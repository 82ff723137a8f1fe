/*
 * Assembles a tinygltf model piece by piece and turns it into .glb bytes. The adding methods
 * return indices that later calls take, so a thing must be added before another refers to it:
 * pictures before materials, materials before meshes, nodes before skins and animations. Binary
 * data goes through AddAccessor, which appends it to buffer 0 and records a view and an accessor
 * over it. Parents are kept in _parents beside the model's nodes, because glTF nodes store only
 * their children; GlobalTransform climbs that list and ToGlb finds the scene's roots in it.
 */
#include "GltfBuilder.h"

#include <cstring>
#include <sstream>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <tiny_gltf.h>

#include "engine/core/Exceptions.h"

namespace Lumek::Content {

namespace {

// The switch has no default, so the return after it serves a value outside the enumerators.
const char* PathName(ChannelPath path) {
    switch (path) {
        case ChannelPath::Translation: return "translation";
        case ChannelPath::Rotation: return "rotation";
        case ChannelPath::Scale: return "scale";
    }
    return "translation";
}

const char* InterpolationName(Interpolation interpolation) {
    switch (interpolation) {
        case Interpolation::Linear: return "LINEAR";
        case Interpolation::Step: return "STEP";
        case Interpolation::CubicSpline: return "CUBICSPLINE";
    }
    return "LINEAR";
}

// Extras hold plain JSON values, so a colour becomes an array of four numbers in the order r, g,
// b, a.
tinygltf::Value ColourValue(const glm::vec4& colour) {
    return tinygltf::Value(tinygltf::Value::Array{tinygltf::Value(double(colour.r)), tinygltf::Value(double(colour.g)),
                                                  tinygltf::Value(double(colour.b)), tinygltf::Value(double(colour.a))});
}

}  // namespace

// glTF requires asset.version. The model is created here, so the other methods can use _model
// without a null test until the builder is moved from.
GltfBuilder::GltfBuilder() : _model(std::make_unique<tinygltf::Model>()) {
    _model->asset.version = "2.0";
    _model->asset.generator = "lumek-content";
}

// Defined here because the header only forward declares tinygltf::Model, and unique_ptr needs the
// complete type to destroy it.
GltfBuilder::~GltfBuilder() = default;
// Moving hands over the model pointer, so a moved-from builder has no model and may only be
// destroyed or assigned to.
GltfBuilder::GltfBuilder(GltfBuilder&&) noexcept = default;
GltfBuilder& GltfBuilder::operator=(GltfBuilder&&) noexcept = default;

// The builder keeps ownership. Nodes still have to come from AddNode, since _parents grows only
// there and must hold one entry per node in the same order.
tinygltf::Model& GltfBuilder::Model() { return *_model; }

// Rejects -1 as well, so callers for which -1 means none test for that first.
void GltfBuilder::CheckNode(int node) const {
    if (node < 0 || node >= static_cast<int>(_model->nodes.size())) {
        throw ArgumentException("No glTF node " + std::to_string(node) + ".");
    }
}

// The parent must already exist, so a parent's index is lower than its child's and the chain of
// parents cannot form a loop.
int GltfBuilder::AddNode(const std::string& name, int parent, glm::vec3 translation) {
    if (parent != -1) {
        CheckNode(parent);
    }
    tinygltf::Node node;
    node.name = name;
    // A zero translation is left out, which glTF reads as the default; GlobalTransform likewise
    // skips an empty list.
    if (translation != glm::vec3(0.0f)) {
        node.translation = {translation.x, translation.y, translation.z};
    }
    const int index = static_cast<int>(_model->nodes.size());
    _model->nodes.push_back(std::move(node));
    _parents.push_back(parent);
    if (parent != -1) {
        // The parent is looked up by index only after the push_back, which may have moved the
        // nodes in memory.
        _model->nodes[static_cast<std::size_t>(parent)].children.push_back(index);
    }
    return index;
}

// glTF stores a quaternion as x, y, z, w, while the glm constructor used in GlobalTransform takes
// w first.
void GltfBuilder::SetRotation(int node, glm::quat rotation) {
    CheckNode(node);
    _model->nodes[static_cast<std::size_t>(node)].rotation = {rotation.x, rotation.y, rotation.z, rotation.w};
}

void GltfBuilder::SetScale(int node, glm::vec3 scale) {
    CheckNode(node);
    _model->nodes[static_cast<std::size_t>(node)].scale = {scale.x, scale.y, scale.z};
}

// The flag travels in the node's extras, and assigning it replaces extras set there earlier.
void GltfBuilder::SetAnimationPlayer(int node) {
    CheckNode(node);
    _model->nodes[static_cast<std::size_t>(node)].extras =
        tinygltf::Value(tinygltf::Value::Object{{"animationPlayer", tinygltf::Value(true)}});
}

// A linear search; if several nodes share a name, the first one added is found.
int GltfBuilder::FindNode(const std::string& name) const {
    for (std::size_t i = 0; i < _model->nodes.size(); ++i) {
        if (_model->nodes[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Climbs from the node to its root, putting each ancestor's local matrix on the left. With a child
// translated by (0, 1, 0) under a root translated by (0, 2, 0), the child's origin lands at (0, 3,
// 0).
glm::mat4 GltfBuilder::GlobalTransform(int node) const {
    CheckNode(node);
    glm::mat4 global(1.0f);
    for (int current = node; current != -1; current = _parents[static_cast<std::size_t>(current)]) {
        const tinygltf::Node& n = _model->nodes[static_cast<std::size_t>(current)];
        // Translation, then rotation, then scale are multiplied in, so a point is scaled first and
        // moved last, as glTF defines it. Properties that were not set have empty lists and count
        // as identity.
        glm::mat4 local(1.0f);
        if (n.translation.size() == 3) {
            local = glm::translate(local, glm::vec3(n.translation[0], n.translation[1], n.translation[2]));
        }
        if (n.rotation.size() == 4) {
            local *= glm::mat4_cast(glm::quat(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                                              static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2])));
        }
        if (n.scale.size() == 3) {
            local = glm::scale(local, glm::vec3(n.scale[0], n.scale[1], n.scale[2]));
        }
        global = local * global;
    }
    return global;
}

// Copies the bytes into the shared buffer and returns the index of a new accessor over the whole
// view. The caller must keep byteCount equal to count times the element size, as it is not checked
// here. A target of 0 marks data that is neither vertices nor indices.
int GltfBuilder::AddAccessor(const void* data, std::size_t byteCount, int componentType, int type,
                             std::size_t count, int target) {
    if (_model->buffers.empty()) {
        _model->buffers.emplace_back();
    }
    auto& bytes = _model->buffers.front().data;
    // Three 16-bit indices take 6 bytes, for example, so the next view starts at (6 + 3) & ~3 = 8.
    // The padding must come before byteOffset is read.
    bytes.resize((bytes.size() + 3) & ~std::size_t{3});  // keep every view 4-byte aligned
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = bytes.size();
    view.byteLength = byteCount;
    view.target = target;
    const auto* first = static_cast<const std::uint8_t*>(data);
    bytes.insert(bytes.end(), first, first + byteCount);
    _model->bufferViews.push_back(view);

    tinygltf::Accessor accessor;
    accessor.bufferView = static_cast<int>(_model->bufferViews.size() - 1);
    accessor.componentType = componentType;
    accessor.type = type;
    accessor.count = count;
    _model->accessors.push_back(accessor);
    return static_cast<int>(_model->accessors.size() - 1);
}

// Returns the texture's index, not the image's, since that is what MaterialSpec::texture refers
// to.
int GltfBuilder::AddPicture(const std::string& name, std::span<const std::uint8_t> bytes,
                            const std::string& mimeType) {
    // AddAccessor is used for its copying and its view; the accessor it adds is the last one, so
    // popping it shifts no other index.
    const int accessor = AddAccessor(bytes.data(), bytes.size(), TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                                     TINYGLTF_TYPE_SCALAR, bytes.size(), 0);
    // Pictures are referenced by buffer view, not by accessor.
    const int view = _model->accessors[static_cast<std::size_t>(accessor)].bufferView;
    _model->accessors.pop_back();

    tinygltf::Image image;
    image.name = name;
    image.mimeType = mimeType;
    image.bufferView = view;
    _model->images.push_back(std::move(image));

    // All textures share sampler 0, which is made with the first picture.
    if (_model->samplers.empty()) {
        tinygltf::Sampler sampler;
        sampler.magFilter = TINYGLTF_TEXTURE_FILTER_LINEAR;
        sampler.minFilter = TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR;
        _model->samplers.push_back(sampler);
    }
    tinygltf::Texture texture;
    texture.name = name;
    texture.source = static_cast<int>(_model->images.size() - 1);
    texture.sampler = 0;
    _model->textures.push_back(texture);
    return static_cast<int>(_model->textures.size() - 1);
}

// The texture must have been added already; -1 passes the check and leaves the material without
// one.
int GltfBuilder::AddMaterial(const MaterialSpec& spec) {
    if (spec.texture < -1 || spec.texture >= static_cast<int>(_model->textures.size())) {
        throw ArgumentException("Material " + spec.name + " names no texture of this model.");
    }
    tinygltf::Material material;
    material.name = spec.name;
    material.doubleSided = spec.doubleSided;
    material.pbrMetallicRoughness.baseColorFactor = {spec.baseColor.r, spec.baseColor.g, spec.baseColor.b,
                                                     spec.baseColor.a};
    material.pbrMetallicRoughness.baseColorTexture.index = spec.texture;
    // glTF's default metallic factor is 1, so it is set to 0 to give a plain matte surface where
    // these factors are used.
    material.pbrMetallicRoughness.metallicFactor = 0.0;
    material.pbrMetallicRoughness.roughnessFactor = 1.0;
    // Only the base colour's alpha is considered. Transparency in the picture alone leaves the
    // material at glTF's default mode, OPAQUE.
    if (spec.baseColor.a < 1.0f) {
        material.alphaMode = "BLEND";
    }
    // The shader name and colour properties have no place among the core glTF material fields, so
    // they go into extras; "colors" is left out when there are none.
    tinygltf::Value::Object extras{{"shader", tinygltf::Value(spec.shader)}};
    if (!spec.colors.empty()) {
        tinygltf::Value::Object colors;
        for (const auto& [property, colour] : spec.colors) {
            colors.emplace(property, ColourValue(colour));
        }
        extras.emplace("colors", tinygltf::Value(std::move(colors)));
    }
    material.extras = tinygltf::Value(std::move(extras));
    _model->materials.push_back(std::move(material));
    return static_cast<int>(_model->materials.size() - 1);
}

// Splits the mesh into one primitive per submesh and writes each with its own compact vertex
// lists. A vertex used by two submeshes is therefore stored twice. Normals and uvs are required
// for every vertex, joints and weights only for a skinned mesh.
int GltfBuilder::AddMesh(const std::string& name, const MeshData& mesh) {
    const std::size_t vertexCount = mesh.positions.size();
    if (mesh.normals.size() != vertexCount || mesh.uvs.size() != vertexCount ||
        (mesh.IsSkinned() && (mesh.joints.size() != vertexCount || mesh.weights.size() != vertexCount)) ||
        (!mesh.IsSkinned() && !mesh.weights.empty())) {
        throw ArgumentException("Mesh " + name + " has attribute lists of different lengths.");
    }
    tinygltf::Mesh gltfMesh;
    gltfMesh.name = name;
    for (const MeshData::Submesh& submesh : mesh.submeshes) {
        // Materials have to be added before the mesh; -1 stands for no material.
        if (submesh.material < -1 || submesh.material >= static_cast<int>(_model->materials.size())) {
            throw ArgumentException("Mesh " + name + " names no material of this model.");
        }
        // Gather the vertices this primitive uses, in first-use order.
        std::vector<std::int64_t> remap(vertexCount, -1);
        MeshData part;
        std::vector<std::uint32_t> indices;
        indices.reserve(submesh.indices.size());
        for (const std::uint32_t index : submesh.indices) {
            // Tested before remap and the attribute lists are read at this index.
            if (index >= vertexCount) {
                throw ArgumentException("Mesh " + name + " has an index past its vertices.");
            }
            if (remap[index] < 0) {
                remap[index] = static_cast<std::int64_t>(part.positions.size());
                part.positions.push_back(mesh.positions[index]);
                part.normals.push_back(mesh.normals[index]);
                part.uvs.push_back(mesh.uvs[index]);
                if (mesh.IsSkinned()) {
                    part.joints.push_back(mesh.joints[index]);
                    part.weights.push_back(mesh.weights[index]);
                }
            }
            indices.push_back(static_cast<std::uint32_t>(remap[index]));
        }
        // A submesh without indices gives no primitive; the mesh is refused below only if no
        // submesh gives one.
        if (part.positions.empty()) {
            continue;
        }
        tinygltf::Primitive primitive;
        primitive.mode = TINYGLTF_MODE_TRIANGLES;
        primitive.material = submesh.material;
        const std::size_t n = part.positions.size();
        const int position = AddAccessor(part.positions.data(), n * sizeof(glm::vec3), TINYGLTF_COMPONENT_TYPE_FLOAT,
                                         TINYGLTF_TYPE_VEC3, n, TINYGLTF_TARGET_ARRAY_BUFFER);
        // glTF requires the minimum and maximum on POSITION accessors. They are taken over this
        // part's vertices, not the whole mesh.
        glm::vec3 low = part.positions.front();
        glm::vec3 high = low;
        for (const glm::vec3& p : part.positions) {
            low = glm::min(low, p);
            high = glm::max(high, p);
        }
        // Reached by index, because a reference into accessors would not survive the AddAccessor
        // calls that follow.
        _model->accessors[static_cast<std::size_t>(position)].minValues = {low.x, low.y, low.z};
        _model->accessors[static_cast<std::size_t>(position)].maxValues = {high.x, high.y, high.z};
        primitive.attributes["POSITION"] = position;
        primitive.attributes["NORMAL"] = AddAccessor(part.normals.data(), n * sizeof(glm::vec3),
                                                     TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, n,
                                                     TINYGLTF_TARGET_ARRAY_BUFFER);
        primitive.attributes["TEXCOORD_0"] = AddAccessor(part.uvs.data(), n * sizeof(glm::vec2),
                                                         TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2, n,
                                                         TINYGLTF_TARGET_ARRAY_BUFFER);
        if (part.IsSkinned()) {
            primitive.attributes["JOINTS_0"] = AddAccessor(part.joints.data(), n * sizeof(glm::u16vec4),
                                                           TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_VEC4,
                                                           n, TINYGLTF_TARGET_ARRAY_BUFFER);
            primitive.attributes["WEIGHTS_0"] = AddAccessor(part.weights.data(), n * sizeof(glm::vec4),
                                                            TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC4, n,
                                                            TINYGLTF_TARGET_ARRAY_BUFFER);
        }
        // With at most 65535 vertices the highest index is 65534, so 16 bits suffice and 65535,
        // which glTF keeps out of 16-bit index lists, does not occur.
        if (n <= 0xFFFF) {
            std::vector<std::uint16_t> shortIndices(indices.begin(), indices.end());
            primitive.indices = AddAccessor(shortIndices.data(), shortIndices.size() * sizeof(std::uint16_t),
                                            TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR,
                                            shortIndices.size(), TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
        } else {
            primitive.indices = AddAccessor(indices.data(), indices.size() * sizeof(std::uint32_t),
                                            TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR,
                                            indices.size(), TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
        }
        gltfMesh.primitives.push_back(std::move(primitive));
    }
    if (gltfMesh.primitives.empty()) {
        throw ArgumentException("Mesh " + name + " has no triangles.");
    }
    _model->meshes.push_back(std::move(gltfMesh));
    return static_cast<int>(_model->meshes.size() - 1);
}

// Several nodes may be given the same mesh index, as the node only refers to it.
void GltfBuilder::SetMesh(int node, int mesh) {
    CheckNode(node);
    if (mesh < 0 || mesh >= static_cast<int>(_model->meshes.size())) {
        throw ArgumentException("No glTF mesh " + std::to_string(mesh) + ".");
    }
    _model->nodes[static_cast<std::size_t>(node)].mesh = mesh;
}

// Place the joints before calling this: the matrices are computed once, so a joint moved
// afterwards no longer matches its rest pose. JOINTS_0 values in a mesh are positions in this
// joint list, not node indices, so the list's order must agree with the mesh.
int GltfBuilder::AddSkin(const std::vector<int>& joints, int skeleton) {
    if (joints.empty()) {
        throw ArgumentException("A skin needs at least one joint.");
    }
    std::vector<glm::mat4> inverseBinds;
    inverseBinds.reserve(joints.size());
    for (const int joint : joints) {
        // GlobalTransform also throws for a joint that is no node. For a joint at height 2 without
        // rotation or scale, the inverse moves vertices down by 2, into the joint's own space.
        inverseBinds.push_back(glm::inverse(GlobalTransform(joint)));
    }
    if (skeleton != -1) {
        CheckNode(skeleton);
    }
    tinygltf::Skin skin;
    skin.joints = joints;
    skin.skeleton = skeleton;
    // glm stores matrices by columns, as glTF does, so they are copied as they are.
    skin.inverseBindMatrices = AddAccessor(inverseBinds.data(), inverseBinds.size() * sizeof(glm::mat4),
                                           TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_MAT4, inverseBinds.size(), 0);
    _model->skins.push_back(std::move(skin));
    return static_cast<int>(_model->skins.size() - 1);
}

void GltfBuilder::SetSkin(int node, int skin) {
    CheckNode(node);
    if (skin < 0 || skin >= static_cast<int>(_model->skins.size())) {
        throw ArgumentException("No glTF skin " + std::to_string(skin) + ".");
    }
    _model->nodes[static_cast<std::size_t>(node)].skin = skin;
}

// Each channel gets its own sampler, with one accessor for key times and one for values. Nodes are
// found by name, so they must be added first.
void GltfBuilder::AddAnimation(const std::string& name, const std::vector<ChannelSpec>& channels) {
    tinygltf::Animation animation;
    animation.name = name;
    for (const ChannelSpec& spec : channels) {
        const int node = FindNode(spec.node);
        if (node < 0) {
            throw ArgumentException("Animation " + name + " names no node " + spec.node + ".");
        }
        // Two keys need two values for linear or step, but six for a cubic spline.
        const std::size_t perKey = spec.interpolation == Interpolation::CubicSpline ? 3 : 1;
        if (spec.times.empty() || spec.values.size() != spec.times.size() * perKey) {
            throw ArgumentException("Animation " + name + " has a channel on " + spec.node +
                                    " whose values do not match its times.");
        }
        tinygltf::AnimationSampler sampler;
        sampler.input = AddAccessor(spec.times.data(), spec.times.size() * sizeof(float),
                                    TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_SCALAR, spec.times.size(), 0);
        // The reference is used before the next AddAccessor call, which may move the accessors in
        // memory.
        auto& input = _model->accessors[static_cast<std::size_t>(sampler.input)];
        // The first and last times serve as minimum and maximum, so the times must be in ascending
        // order.
        input.minValues = {spec.times.front()};
        input.maxValues = {spec.times.back()};
        std::vector<float> values;
        const bool rotation = spec.path == ChannelPath::Rotation;
        for (const glm::vec4& value : spec.values) {
            // Packs the values without gaps: four floats for a rotation, three otherwise, where w
            // is dropped.
            values.insert(values.end(), {value.x, value.y, value.z});
            if (rotation) {
                values.push_back(value.w);
            }
        }
        // The count is in whole values, tangents included, not in floats.
        sampler.output = AddAccessor(values.data(), values.size() * sizeof(float), TINYGLTF_COMPONENT_TYPE_FLOAT,
                                     rotation ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3, spec.values.size(), 0);
        sampler.interpolation = InterpolationName(spec.interpolation);
        animation.samplers.push_back(std::move(sampler));

        tinygltf::AnimationChannel channel;
        channel.sampler = static_cast<int>(animation.samplers.size() - 1);
        channel.target_node = node;
        channel.target_path = PathName(spec.path);
        animation.channels.push_back(std::move(channel));
    }
    _model->animations.push_back(std::move(animation));
}

// Works on a copy, so the builder stays unchanged and can be extended and written again.
std::vector<std::uint8_t> GltfBuilder::ToGlb() const {
    tinygltf::Model model = *_model;
    tinygltf::Scene scene;
    // Nodes with a parent are reached through its children, so only roots are listed. Any scenes
    // set through Model() are replaced.
    for (std::size_t i = 0; i < _parents.size(); ++i) {
        if (_parents[i] == -1) {
            scene.nodes.push_back(static_cast<int>(i));
        }
    }
    model.scenes = {scene};
    model.defaultScene = 0;
    if (!model.buffers.empty()) {
        // The binary chunk of a .glb has to be a multiple of 4 bytes long.
        model.buffers.front().data.resize((model.buffers.front().data.size() + 3) & ~std::size_t{3});
    }
    std::ostringstream stream;
    tinygltf::TinyGLTF writer;
    // The last two arguments turn pretty printing off and binary output on.
    if (!writer.WriteGltfSceneToStream(&model, stream, false, true)) {
        throw InvalidOperationException("The glTF model could not be written.");
    }
    const std::string bytes = stream.str();
    return {bytes.begin(), bytes.end()};
}

}  // namespace Lumek::Content
