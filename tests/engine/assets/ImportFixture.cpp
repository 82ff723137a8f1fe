/*
 * Builds glTF models in memory piece by piece for the importer tests. The adding methods append to
 * the tinygltf model and, apart from the one for animations, return the new item's index, which
 * later calls take to link nodes, meshes, skins and materials. An item must therefore be added
 * before another refers to it, and nothing may be removed or reordered afterwards. Numeric data
 * goes through the base fixture's AddFloats and AddUnsignedShorts, whose accessor indices are
 * stored in the model. Two free functions make pictures and zip containers.
 */
#include "ImportFixture.h"

#include "engine/assets/ZipWriter.h"
#include "engine/image/PngEncoder.h"

namespace Lumek::Testing {

int ImportFixture::AddPlacedNode(const std::string& name, int parent, glm::vec3 translation) {
    const int node = AddNode(name, parent);
    model.nodes[node].translation = {translation.x, translation.y, translation.z};
    return node;
}

void ImportFixture::MarkAnimationPlayer(int node) {
    // The mark is a boolean in the node's extras, the place glTF leaves for application data.
    // Extras set on the node earlier are replaced.
    tinygltf::Value::Object extras;
    extras["animationPlayer"] = tinygltf::Value(true);
    model.nodes[node].extras = tinygltf::Value(extras);
}

int ImportFixture::AddMaterial(const std::string& name, const std::string& shader, glm::vec4 baseColor, int texture,
                               const std::map<std::string, glm::vec4>& colors) {
    tinygltf::Material material;
    material.name = name;
    material.pbrMetallicRoughness.baseColorFactor = {baseColor.r, baseColor.g, baseColor.b, baseColor.a};
    // A texture of -1 is tinygltf's value for no texture, so the default argument gives an
    // untextured material.
    material.pbrMetallicRoughness.baseColorTexture.index = texture;
    tinygltf::Value::Object extras;
    if (!shader.empty()) extras["shader"] = tinygltf::Value(shader);
    if (!colors.empty()) {
        tinygltf::Value::Object named;
        for (const auto& [key, c] : colors) {
            tinygltf::Value::Array channels;
            // A colour becomes an array of four numbers in the order r, g, b, a; JSON numbers are
            // doubles, hence the widening.
            for (int i = 0; i < 4; ++i) channels.emplace_back(static_cast<double>(c[i]));
            named[key] = tinygltf::Value(channels);
        }
        extras["colors"] = tinygltf::Value(named);
    }
    // With neither shader nor colours the material gets no extras at all, so tests can also cover
    // a plain glTF material.
    if (!extras.empty()) material.extras = tinygltf::Value(extras);
    model.materials.push_back(material);
    return static_cast<int>(model.materials.size()) - 1;
}

int ImportFixture::AddQuadMesh(const std::vector<int>& materials, bool withNormals, bool skinned) {
    // Corners run counterclockwise seen from +Z: (0,0), (1,0), (1,1), (0,1).
    const int positions = AddFloats({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, TINYGLTF_TYPE_VEC3);
    // In glTF v grows downwards, so the two lower corners have v = 1 and the upper ones v = 0.
    const int uvs = AddFloats({0, 1, 1, 1, 1, 0, 0, 0}, TINYGLTF_TYPE_VEC2);
    const int normals = withNormals ? AddFloats({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, TINYGLTF_TYPE_VEC3) : -1;
    // Four joint indices per corner, of which just the first carries weight: corners 1 and 2 name
    // joint 1, corners 0 and 3 joint 0. A skin used with this mesh needs at least two joints.
    const int joints = skinned ? AddUnsignedShorts({0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, TINYGLTF_TYPE_VEC4) : -1;
    const int weights = skinned ? AddFloats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, TINYGLTF_TYPE_VEC4) : -1;
    tinygltf::Mesh mesh;
    mesh.name = "quad" + std::to_string(model.meshes.size());
    // The primitives share the vertex accessors and differ in indices and material. Two materials
    // cover the whole quad; with three, primitive 2 draws the lower triangle 0, 1, 2 again.
    for (std::size_t p = 0; p < materials.size(); ++p) {
        tinygltf::Primitive primitive;
        primitive.mode = TINYGLTF_MODE_TRIANGLES;
        primitive.attributes["POSITION"] = positions;
        primitive.attributes["TEXCOORD_0"] = uvs;
        if (withNormals) primitive.attributes["NORMAL"] = normals;
        if (skinned) {
            primitive.attributes["JOINTS_0"] = joints;
            primitive.attributes["WEIGHTS_0"] = weights;
        }
        primitive.indices = AddUnsignedShorts(p % 2 == 0 ? std::vector<std::uint16_t>{0, 1, 2}
                                                         : std::vector<std::uint16_t>{0, 2, 3},
                                              TINYGLTF_TYPE_SCALAR);
        primitive.material = materials[p];
        mesh.primitives.push_back(primitive);
    }
    model.meshes.push_back(mesh);
    return static_cast<int>(model.meshes.size()) - 1;
}

void ImportFixture::SetMesh(int node, int mesh, int skin) {
    model.nodes[node].mesh = mesh;
    model.nodes[node].skin = skin;
}

int ImportFixture::AddSkin(const std::vector<int>& joints, int skeleton) {
    tinygltf::Skin skin;
    skin.joints = joints;
    skin.skeleton = skeleton;
    std::vector<float> matrices;
    for (std::size_t j = 0; j < joints.size(); ++j) {
        // glTF matrices are stored column by column, so element 13 is the y translation: -1 for
        // joint 1, -2 for joint 2.
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -static_cast<float>(j), 0, 1};
        matrices.insert(matrices.end(), m, m + 16);
    }
    skin.inverseBindMatrices = AddFloats(matrices, TINYGLTF_TYPE_MAT4);
    model.skins.push_back(skin);
    return static_cast<int>(model.skins.size()) - 1;
}

void ImportFixture::AddChannels(const std::string& name, const std::vector<Channel>& channels) {
    tinygltf::Animation animation;
    animation.name = name;
    for (const auto& c : channels) {
        // Each channel gets a sampler of its own, so the sampler index equals the channel's
        // position in the animation.
        tinygltf::AnimationSampler sampler;
        sampler.input = AddFloats(c.times, TINYGLTF_TYPE_SCALAR);
        // A rotation is a quaternion of four floats, while translation and scale have three. A
        // cubic spline lists three such values per key.
        sampler.output = AddFloats(c.values, c.path == "rotation" ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3);
        sampler.interpolation = c.interpolation;
        animation.samplers.push_back(sampler);
        tinygltf::AnimationChannel channel;
        channel.sampler = static_cast<int>(animation.samplers.size()) - 1;
        channel.target_node = c.node;
        channel.target_path = c.path;
        animation.channels.push_back(channel);
    }
    model.animations.push_back(animation);
}

std::vector<std::uint8_t> SolidPng(int width, int height, glm::u8vec4 colour) {
    Image image{width, height, {}};
    // Four bytes per pixel: a 4 x 2 picture becomes 32 bytes.
    for (int i = 0; i < width * height; ++i) image.rgba.insert(image.rgba.end(), {colour.r, colour.g, colour.b, colour.a});
    return PngEncoder().Encode(image);
}

std::vector<std::uint8_t> ZipOf(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& entries) {
    ZipWriter writer;
    for (const auto& [name, bytes] : entries) writer.Add(name, bytes);
    // An empty list of entries ends in an ArchiveError here, since Finish wants at least one.
    return writer.Finish();
}

}  // namespace Lumek::Testing
