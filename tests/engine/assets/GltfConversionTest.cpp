// Small models built in the test: each value must come out converted to the
// player's coordinates, with indices, names and extras as documented.
#include "engine/assets/GltfReader.h"

#include "support/GltfFixture.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace Lumek {
namespace {

using Testing::GltfFixture;

// Every model is read both as .glb and as .gltf: the two containers must
// give the same data.
class GltfConversion : public testing::TestWithParam<bool> {
protected:
    // The bool parameter picks the container. The source name "fixture" is the same for both, and
    // one set of expectations serves both runs.
    ModelData Read(const GltfFixture& fixture) const
    {
        return ReadGltf(GetParam() ? fixture.Glb() : fixture.Gltf(), "fixture");
    }
};

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5) << "component " << i;
}

// For unit quaternions the dot product is the cosine of half the angle between the rotations: 1 or
// -1 when they agree.
void ExpectNear(const glm::quat& actual, const glm::quat& expected)
{
    // q and -q are the same rotation.
    EXPECT_NEAR(std::abs(glm::dot(actual, expected)), 1.0f, 1e-5);
}

void ExpectNear(const glm::mat4& actual, const glm::mat4& expected)
{
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            EXPECT_NEAR(actual[column][row], expected[column][row], 1e-5) << column << "," << row;
}

// The mirror is its own inverse. That makes MirrorZ * m * MirrorZ the transform m expressed in the
// player's coordinates: mirror into glTF space, apply m, mirror back.
const glm::mat4 MirrorZ = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f));

TEST_P(GltfConversion, MirrorsVerticesAndKeepsTriangles)
{
    GltfFixture fixture;
    const int positions = fixture.AddFloats({1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0}, TINYGLTF_TYPE_VEC3);
    const int normals = fixture.AddFloats({0, 0, 1, 0, 1, 0, 1, 0, 0, 0.6f, 0, -0.8f}, TINYGLTF_TYPE_VEC3);
    const int indices = fixture.AddUnsignedShorts({0, 1, 2, 2, 3, 0}, TINYGLTF_TYPE_SCALAR);
    const int mesh = fixture.AddMesh("M", positions, indices);
    fixture.model.meshes[0].primitives[0].attributes["NORMAL"] = normals;
    fixture.model.nodes.resize(1);
    fixture.model.nodes[0].mesh = mesh;
    fixture.model.scenes[0].nodes = {0};

    const ModelData model = Read(fixture);
    ASSERT_EQ(model.meshes.size(), 1u);
    const ModelData::Mesh& m = model.meshes[0];
    EXPECT_EQ(m.name, "M");
    ASSERT_EQ(m.positions.size(), 4u);
    // Only z changes sign, for positions as for normals, and a sign flip is exact in floating
    // point, so EXPECT_EQ is enough.
    EXPECT_EQ(m.positions[0], glm::vec3(1, 2, -3));
    EXPECT_EQ(m.positions[1], glm::vec3(4, 5, -6));
    EXPECT_EQ(m.positions[2], glm::vec3(7, 8, -9));
    EXPECT_EQ(m.normals[0], glm::vec3(0, 0, -1));
    EXPECT_EQ(m.normals[3], glm::vec3(0.6f, 0, 0.8f));
    // An attribute that no primitive has stays empty. Zeros are filled in when another primitive
    // of the mesh has it, as the next test shows.
    EXPECT_TRUE(m.uvs.empty());
    EXPECT_TRUE(m.joints.empty());
    ASSERT_EQ(m.submeshes.size(), 1u);
    // The mirror reverses how a triangle winds in space, yet its corners must keep their order:
    // the reader hands the indices on unchanged.
    EXPECT_EQ(m.submeshes[0].indices, (std::vector<std::uint32_t>{0, 1, 2, 2, 3, 0}));
    EXPECT_EQ(m.submeshes[0].material, -1);
}

TEST_P(GltfConversion, PrimitivesShareTheMeshVertices)
{
    GltfFixture fixture;
    const int first = fixture.AddFloats({0, 0, 0, 1, 0, 0, 0, 1, 0}, TINYGLTF_TYPE_VEC3);
    const int second = fixture.AddFloats({0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 2, 2, 2, 3, 3, 3}, TINYGLTF_TYPE_VEC3);
    // Six pairs, one per vertex of the second primitive. The last argument marks the bytes as
    // normalized, so 255 reads as 1.
    const int uvs = fixture.AddUnsignedBytes({0, 255, 255, 255, 255, 0, 0, 0, 51, 102, 0, 0}, TINYGLTF_TYPE_VEC2, true);
    const int indices = fixture.AddUnsignedBytes({3, 4, 5, 0, 1, 2}, TINYGLTF_TYPE_SCALAR);
    fixture.model.materials.resize(2);
    // The -1 gives this primitive no index accessor; its material is 1.
    fixture.AddMesh("Two", first, -1, 1);
    tinygltf::Primitive primitive;
    primitive.mode = TINYGLTF_MODE_TRIANGLES;
    primitive.attributes = {{"POSITION", second}, {"TEXCOORD_0", uvs}};
    primitive.indices = indices;
    primitive.material = 0;
    fixture.model.meshes[0].primitives.push_back(primitive);

    const ModelData model = Read(fixture);
    const ModelData::Mesh& mesh = model.meshes.at(0);
    // 3 vertices of the first primitive and 6 of the second, in that order, so the second starts
    // at vertex 3.
    ASSERT_EQ(mesh.positions.size(), 9u);
    EXPECT_EQ(mesh.positions[3], glm::vec3(0, 0, -1));
    ASSERT_EQ(mesh.submeshes.size(), 2u);
    // Without indices the corners are 0..n-1.
    EXPECT_EQ(mesh.submeshes[0].indices, (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(mesh.submeshes[0].material, 1);
    // The second primitive's indices point past the first one's vertices.
    EXPECT_EQ(mesh.submeshes[1].indices, (std::vector<std::uint32_t>{6, 7, 8, 3, 4, 5}));
    EXPECT_EQ(mesh.submeshes[1].material, 0);
    // Only the second primitive has UVs: zeros for the first one's vertices,
    // normalized bytes for its own.
    ASSERT_EQ(mesh.uvs.size(), 9u);
    EXPECT_EQ(mesh.uvs[0], glm::vec2(0, 0));
    EXPECT_EQ(mesh.uvs[4], glm::vec2(1, 1));
    // Vertex 7 is number 7 - 3 = 4 of the second primitive, whose bytes are 51 and 102: 51 / 255 =
    // 0.2 and 102 / 255 = 0.4. The second coordinate is not flipped.
    EXPECT_NEAR(mesh.uvs[7].x, 0.2f, 1e-6);
    EXPECT_NEAR(mesh.uvs[7].y, 0.4f, 1e-6);
}

TEST_P(GltfConversion, NodeTransformsAreMirrored)
{
    const glm::vec3 translation(1, 2, 3);
    const glm::quat rotation = glm::angleAxis(0.7f, glm::normalize(glm::vec3(1, 2, 3)));
    const glm::vec3 scale(2, 3, 4);
    GltfFixture fixture;
    const int trs = fixture.AddNode("Trs");
    const int matrix = fixture.AddNode("Matrix");
    fixture.model.nodes[0].translation = {translation.x, translation.y, translation.z};
    // glTF stores a quaternion as x, y, z, w, while the glm::quat constructor used below takes w
    // first.
    fixture.model.nodes[0].rotation = {rotation.x, rotation.y, rotation.z, rotation.w};
    fixture.model.nodes[0].scale = {scale.x, scale.y, scale.z};
    const glm::mat4 m = glm::translate(glm::mat4(1.0f), translation) * glm::mat4_cast(rotation) *
                        glm::scale(glm::mat4(1.0f), scale);
    // glTF matrices are stored column by column, as glm's are: number 13, for instance, is
    // m[3][1], the y of the translation.
    for (int i = 0; i < 16; ++i)
        fixture.model.nodes[1].matrix.push_back(m[i / 4][i % 4]);

    const ModelData model = Read(fixture);
    // The same transform given both ways must come out the same.
    const glm::quat expectedRotation(rotation.w, -rotation.x, -rotation.y, rotation.z);
    for (int node : {trs, matrix}) {
        SCOPED_TRACE(model.nodes.at(static_cast<std::size_t>(node)).name);
        const ModelData::Node& n = model.nodes[static_cast<std::size_t>(node)];
        ExpectNear(n.translation, glm::vec3(1, 2, -3));
        // Mirroring z turns the axis (1, 2, 3) into (-1, -2, 3) with the components x and y
        // negated, while z and w stay. The matrix node may yield the negated quaternion, which
        // ExpectNear accepts.
        ExpectNear(n.rotation, expectedRotation);
        // Scaling along the axes and mirroring z can be done in either order, so the scale is
        // unchanged.
        ExpectNear(n.scale, scale);
        // Applying the converted transform equals mirroring, the glTF transform, mirroring back.
        const glm::mat4 engine = glm::translate(glm::mat4(1.0f), n.translation) * glm::mat4_cast(n.rotation) *
                                 glm::scale(glm::mat4(1.0f), n.scale);
        ExpectNear(engine, MirrorZ * m * MirrorZ);
    }
}

TEST_P(GltfConversion, RiggedQuad)
{
    const ModelData model = Read(GltfFixture::RiggedQuad());

    ASSERT_EQ(model.nodes.size(), 4u);
    // Node 0 holds nodes 1 and 2, and node 2 holds node 3, so only node 0 is a root.
    EXPECT_EQ(model.roots, std::vector<int>{0});
    const ModelData::Node& root = model.nodes[0];
    EXPECT_EQ(root.name, "Root");
    EXPECT_TRUE(root.animationPlayer);
    EXPECT_EQ(root.children, (std::vector<int>{1, 2}));
    EXPECT_FALSE(model.nodes[1].animationPlayer);
    EXPECT_EQ(model.nodes[1].parent, 0);
    EXPECT_EQ(model.nodes[1].mesh, 0);
    EXPECT_EQ(model.nodes[1].skin, 0);
    EXPECT_EQ(model.nodes[3].name, "Spine");
    EXPECT_EQ(model.nodes[3].parent, 2);
    ExpectNear(model.nodes[2].translation, glm::vec3(0, 1, -0.5f));

    const ModelData::Skin& skin = model.skins.at(0);
    EXPECT_EQ(skin.name, "Rig");
    EXPECT_EQ(skin.joints, (std::vector<int>{2, 3}));
    EXPECT_EQ(skin.skeleton, 2);
    ASSERT_EQ(skin.inverseBindMatrices.size(), 2u);
    const glm::mat4 gltfBind = glm::translate(glm::mat4(1.0f), glm::vec3(0, -1.5f, -0.5f));
    // The matrix undoes a joint standing at (0, 1.5, 0.5) in glTF space; mirrored on both sides,
    // its translation becomes (0, -1.5, 0.5).
    ExpectNear(skin.inverseBindMatrices[1], MirrorZ * gltfBind * MirrorZ);

    const ModelData::Mesh& mesh = model.meshes.at(0);
    // Joint numbers index the skin's joint list, not the nodes: 1 here means skin.joints[1], which
    // is node 3.
    EXPECT_EQ(mesh.joints[2], glm::u16vec4(1, 0, 0, 0));
    EXPECT_EQ(mesh.weights[0], glm::vec4(1, 0, 0, 0));
    EXPECT_EQ(mesh.uvs[1], glm::vec2(1, 1));

    const ModelData::Material& material = model.materials.at(0);
    EXPECT_EQ(material.name, "Skin");
    EXPECT_EQ(material.shader, "Lumek/Unlit-Skin");
    EXPECT_EQ(material.baseColor, glm::vec4(1.0f, 0.8f, 0.6f, 1.0f));
    ASSERT_EQ(material.colors.count("_SkinColor"), 1u);
    EXPECT_EQ(material.colors.at("_SkinColor"), glm::vec4(1.0f, 0.8f, 0.6f, 1.0f));
    EXPECT_EQ(material.baseColorImage, 0);
    ASSERT_EQ(model.pictures.size(), 1u);
    EXPECT_EQ(model.pictures[0].mimeType, "image/png");
    // A fixture returned by value lives on as long as this reference to its member, so the
    // iterators taken below stay valid.
    const tinygltf::Model& source = GltfFixture::RiggedQuad().model;
    const tinygltf::BufferView& view = source.bufferViews[static_cast<std::size_t>(source.images[0].bufferView)];
    const auto first = source.buffers[0].data.begin() + static_cast<long>(view.byteOffset);
    EXPECT_EQ(model.pictures[0].bytes, std::vector<std::uint8_t>(first, first + static_cast<long>(view.byteLength)));

    const ModelData::Animation& wave = model.animations.at(0);
    EXPECT_EQ(wave.name, "Wave");
    EXPECT_FLOAT_EQ(wave.length, 1.5f);
    ASSERT_EQ(wave.channels.size(), 1u);
    const ModelData::Channel& channel = wave.channels[0];
    EXPECT_EQ(channel.node, 3);
    EXPECT_EQ(channel.path, ModelData::Path::Rotation);
    EXPECT_EQ(channel.interpolation, ModelData::Interpolation::Linear);
    EXPECT_EQ(channel.times, (std::vector<float>{0.0f, 0.75f, 1.5f}));
    // A rotation about Z keeps its components under the Z mirror.
    EXPECT_NEAR(channel.values[1].z, 0.70710678f, 1e-6);
    // Key 1 is a quarter turn about Z, so z and w are the sine and cosine of 45 degrees, both
    // 0.7071.
    EXPECT_NEAR(channel.values[1].w, 0.70710678f, 1e-6);
}

TEST_P(GltfConversion, AnimationChannels)
{
    GltfFixture fixture;
    // The empty names here and in the first animation must be replaced by the kind and the index:
    // "node0" and "animation0".
    const int node = fixture.AddNode("");
    fixture.AddAnimation("", node, "translation", {0, 1}, {1, 2, 3, 4, 5, 6}, "STEP");
    fixture.AddAnimation("Mixed", node, "scale", {0.5f, 2.5f}, {1, 2, 3, 4, 5, 6});
    // Cubic splines have an in-tangent, a value and an out-tangent per key.
    fixture.AddAnimation("Spline", node, "rotation", {0, 3},
                         {0.1f, 0.2f, 0.3f, 0.4f, 0, 0, 0, 1, 0.5f, 0.6f, 0.7f, 0.8f,
                          0, 0, 0, 0, 0.6f, 0, 0, 0.8f, 0, 0, 0, 0},
                         "CUBICSPLINE");
    // Morph weights are not animated in the player and are left out.
    tinygltf::AnimationChannel weights = fixture.model.animations[1].channels[0];
    weights.target_path = "weights";
    fixture.model.animations[1].channels.push_back(weights);

    const ModelData model = Read(fixture);
    EXPECT_EQ(model.nodes.at(0).name, "node0");
    ASSERT_EQ(model.animations.size(), 3u);

    const ModelData::Animation& step = model.animations[0];
    EXPECT_EQ(step.name, "animation0");
    EXPECT_FLOAT_EQ(step.length, 1.0f);
    EXPECT_EQ(step.channels.at(0).interpolation, ModelData::Interpolation::Step);
    EXPECT_EQ(step.channels[0].path, ModelData::Path::Translation);
    // Translation keys are mirrored like positions. Key values have four components, and the
    // unused fourth is 0.
    EXPECT_EQ(step.channels[0].values, (std::vector<glm::vec4>{{1, 2, -3, 0}, {4, 5, -6, 0}}));

    const ModelData::Animation& mixed = model.animations[1];
    // The length is the last key time, 2.5, and not the 2 s between the first and the last key.
    EXPECT_FLOAT_EQ(mixed.length, 2.5f);
    ASSERT_EQ(mixed.channels.size(), 1u);
    EXPECT_EQ(mixed.channels[0].path, ModelData::Path::Scale);
    EXPECT_EQ(mixed.channels[0].values, (std::vector<glm::vec4>{{1, 2, 3, 0}, {4, 5, 6, 0}}));

    const ModelData::Channel& spline = model.animations[2].channels.at(0);
    EXPECT_EQ(spline.interpolation, ModelData::Interpolation::CubicSpline);
    // 2 keys x 3 values. Key k has its in-tangent at 3k, its value at 3k + 1 and its out-tangent
    // at 3k + 2, so values[4] is the value of key 1.
    ASSERT_EQ(spline.values.size(), 6u);
    // Tangents take the same sign changes as the rotations they belong to: x and y are negated.
    EXPECT_EQ(spline.values[0], glm::vec4(-0.1f, -0.2f, 0.3f, 0.4f));
    EXPECT_EQ(spline.values[2], glm::vec4(-0.5f, -0.6f, 0.7f, 0.8f));
    EXPECT_EQ(spline.values[4], glm::vec4(-0.6f, 0, 0, 0.8f));
}

TEST_P(GltfConversion, RootsWithoutAScene)
{
    GltfFixture fixture;
    fixture.AddNode("A");
    const int b = fixture.AddNode("B");
    fixture.AddNode("C", b);
    // With no scene to list the roots, the nodes without a parent take their place; C is a child
    // of B and is left out. The default scene goes too, as it would refer to nothing.
    fixture.model.scenes.clear();
    fixture.model.defaultScene = -1;
    EXPECT_EQ(Read(fixture).roots, (std::vector<int>{0, 1}));
}

INSTANTIATE_TEST_SUITE_P(Containers, GltfConversion, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Glb" : "Gltf"; });

} // namespace
} // namespace Lumek
