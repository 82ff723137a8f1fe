// The Khronos sample models: what the files declare (names, joint counts,
// key times, accessor bounds) must come out of the reader, in the player's
// coordinates.
#include "engine/assets/GltfReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace Lumek {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One row of the table at the bottom of the file. Rows are filled in by position, so a field added
// or moved here must be added or moved in every row too.
struct Sample {
    std::string path;  // under the test data's gltf folder
    std::vector<std::string> firstNodeNames;
    std::size_t nodeCount;
    std::size_t rootCount;
    std::size_t jointCount;
    std::string firstJointName;
    std::size_t channelCount;
    // The .glb and .gltf editions of a model can differ: CesiumMan's clip is 2.0 long in one and
    // about 1.9167 in the other.
    float clipLength;  // the largest key time the file declares
    std::size_t vertexCount;
    std::size_t triangleCount;
    // Kept in the file's own coordinates; the test applies the mirror before comparing.
    float gltfMinZ;  // the POSITION accessor's declared bounds
    float gltfMaxZ;
    bool textured;
};

// Reads up to the end of the stream. A file that can't be opened gives an empty vector rather than
// an error, which is why SetUp looks for the file first.
Bytes ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

class GltfSample : public testing::TestWithParam<Sample> {
protected:
    void SetUp() override
    {
        path = std::filesystem::path(LUMEK_TESTDATA_DIR) / "gltf" / GetParam().path;
        // A skip in SetUp also keeps the test body from running, so no test sees an unfilled
        // `bytes`. A checkout without the samples reports skips, not failures.
        if (!std::filesystem::exists(path))
            GTEST_SKIP() << "no sample at " << path;
        bytes = ReadFile(path);
    }

    std::filesystem::path path;
    Bytes bytes;
};

TEST_P(GltfSample, ReadsWhatTheFileDeclares)
{
    const Sample& sample = GetParam();
    const ModelData model = ReadGltf(bytes, sample.path);

    // Fatal, because the loops below index `nodes` by position and by root.
    ASSERT_EQ(model.nodes.size(), sample.nodeCount);
    // Only the leading names are compared: four of CesiumMan's 22 nodes, but all five of
    // RiggedSimple's.
    for (std::size_t i = 0; i < sample.firstNodeNames.size(); ++i)
        EXPECT_EQ(model.nodes[i].name, sample.firstNodeNames[i]) << "node " << i;
    ASSERT_EQ(model.roots.size(), sample.rootCount);
    for (int root : model.roots)
        EXPECT_EQ(model.nodes[static_cast<std::size_t>(root)].parent, -1);

    ASSERT_EQ(model.skins.size(), 1u);
    const ModelData::Skin& skin = model.skins[0];
    EXPECT_EQ(skin.joints.size(), sample.jointCount);
    EXPECT_EQ(skin.inverseBindMatrices.size(), sample.jointCount);
    // Joints are indices into the model's nodes, so the name is looked up there. This pins the
    // joint order as well as the count, which matters because vertices refer to joints by
    // position.
    EXPECT_EQ(model.nodes[static_cast<std::size_t>(skin.joints[0])].name, sample.firstJointName);

    ASSERT_EQ(model.animations.size(), 1u);
    EXPECT_EQ(model.animations[0].name, "animation0");  // the samples' animations have no name
    EXPECT_EQ(model.animations[0].channels.size(), sample.channelCount);
    EXPECT_NEAR(model.animations[0].length, sample.clipLength, 1e-5);

    ASSERT_EQ(model.meshes.size(), 1u);
    const ModelData::Mesh& mesh = model.meshes[0];
    // Positions, joints and weights run in parallel, one entry per vertex, so the three sizes must
    // agree.
    EXPECT_EQ(mesh.positions.size(), sample.vertexCount);
    EXPECT_EQ(mesh.joints.size(), sample.vertexCount);
    EXPECT_EQ(mesh.weights.size(), sample.vertexCount);
    ASSERT_EQ(mesh.submeshes.size(), 1u);
    // Three indices per triangle: CesiumMan's 4672 triangles make 14016 indices.
    EXPECT_EQ(mesh.submeshes[0].indices.size(), 3 * sample.triangleCount);

    // Z is mirrored: the file's range [min, max] becomes [-max, -min].
    const auto [lowest, highest] = std::minmax_element(
        mesh.positions.begin(), mesh.positions.end(), [](const glm::vec3& a, const glm::vec3& b) { return a.z < b.z; });
    // The ends swap as well as change sign: CesiumMan's 0 to 1.5065 becomes -1.5065 to 0, so the
    // lowest Z is checked against the file's maximum.
    EXPECT_NEAR(lowest->z, -sample.gltfMaxZ, 1e-5);
    EXPECT_NEAR(highest->z, -sample.gltfMinZ, 1e-5);

    // Every skinned vertex's weights add up to one.
    for (const glm::vec4& weights : mesh.weights)
        ASSERT_NEAR(weights.x + weights.y + weights.z + weights.w, 1.0f, 1e-3);

    if (sample.textured) {
        ASSERT_EQ(model.pictures.size(), 1u);
        EXPECT_EQ(model.pictures[0].mimeType, "image/jpeg");
        // Fatal, so that the two marker bytes below are there to be read.
        ASSERT_GT(model.pictures[0].bytes.size(), 3u);
        EXPECT_EQ(model.pictures[0].bytes[0], 0xff);  // a JPEG's start-of-image marker
        EXPECT_EQ(model.pictures[0].bytes[1], 0xd8);
        ASSERT_EQ(model.materials.size(), 1u);
        // An index into `pictures`, where 0 is the only entry.
        EXPECT_EQ(model.materials[0].baseColorImage, 0);
    }
}

// After the mirror a front face's corners turn clockwise around its normal
// (the left-hand rule): counter-clockwise on the screen of the player's
// left-handed camera, as the renderer wants its front faces.
TEST_P(GltfSample, FrontFacesStayFront)
{
    const ModelData model = ReadGltf(bytes, GetParam().path);
    const ModelData::Mesh& mesh = model.meshes.at(0);
    if (mesh.normals.empty())
        GTEST_SKIP() << "no normals";
    std::size_t agreeing = 0;
    const std::vector<std::uint32_t>& indices = mesh.submeshes.at(0).indices;
    for (std::size_t i = 0; i < indices.size(); i += 3) {
        const glm::vec3 a = mesh.positions[indices[i]];
        const glm::vec3 b = mesh.positions[indices[i + 1]];
        const glm::vec3 c = mesh.positions[indices[i + 2]];
        // The sum of the corner normals stands in for the face's normal. Its length doesn't
        // matter, since only the sign of the dot product is used.
        const glm::vec3 normal = mesh.normals[indices[i]] + mesh.normals[indices[i + 1]] + mesh.normals[indices[i + 2]];
        // The comparison adds 1 or 0. A triangle without area has a zero cross product and so
        // doesn't count as agreeing.
        agreeing += glm::dot(glm::cross(b - a, c - a), normal) < 0.0f;
    }
    // Smooth normals may disagree with a few faces, so more than 95 percent is enough. The
    // division rounds down: 4672 triangles give 4438, and at least 4439 must agree.
    EXPECT_GT(agreeing, indices.size() / 3 * 95 / 100);
}

// Decrypted files end in up to 15 zero bytes.
TEST_P(GltfSample, IgnoresTrailingZeroFill)
{
    const ModelData plain = ReadGltf(bytes, GetParam().path);
    Bytes filled = bytes;
    // Thirteen is within the fill's range and not a multiple of four, so the reader can't count on
    // the padded size being aligned. The same fill goes after binary .glb and textual .gltf
    // samples.
    filled.resize(bytes.size() + 13, 0);
    const ModelData model = ReadGltf(filled, GetParam().path);
    EXPECT_EQ(model.nodes.size(), plain.nodes.size());
    EXPECT_EQ(model.meshes.at(0).positions, plain.meshes.at(0).positions);
    EXPECT_EQ(model.meshes.at(0).submeshes.at(0).indices, plain.meshes.at(0).submeshes.at(0).indices);
}

const std::vector<std::string> CesiumManNodes = {"Z_UP", "Armature", "Cesium_Man", "Skeleton_torso_joint_1"};
const std::vector<std::string> RiggedSimpleNodes = {"Z_UP", "Armature", "Cylinder", "Bone", "Bone.001"};

INSTANTIATE_TEST_SUITE_P(
    Khronos, GltfSample,
    testing::Values(Sample{"CesiumMan/CesiumMan.glb", CesiumManNodes, 22, 1, 19, "Skeleton_torso_joint_1", 57, 2.0f, 3273,
                           4672, 0.0f, 1.5065499544f, true},
                    Sample{"CesiumMan/CesiumMan.gltf", CesiumManNodes, 22, 1, 19, "Skeleton_torso_joint_1", 57,
                           1.9166669846f, 3273, 4672, 0.0f, 1.5065499544f, true},
                    Sample{"RiggedSimple/RiggedSimple.glb", RiggedSimpleNodes, 5, 1, 2, "Bone", 3, 2.0833330154f, 160, 188,
                           -4.575077057f, 4.575077057f, false},
                    Sample{"RiggedSimple/RiggedSimple.gltf", RiggedSimpleNodes, 5, 1, 2, "Bone", 3, 2.0833330154f, 160,
                           188, -4.575077057f, 4.575077057f, false},
                    Sample{"SimpleSkin/SimpleSkin.gltf", {"node0", "node1", "node2"}, 3, 2, 2, "node1", 1, 5.5f, 10, 8,
                           0.0f, 0.0f, false}),
    [](const testing::TestParamInfo<Sample>& info) {
        // GoogleTest takes only letters, digits and underscores in these names and needs them
        // unique. "CesiumMan/CesiumMan.glb" becomes "CesiumMan_glb"; keeping the extension tells
        // it from "CesiumMan_gltf".
        std::string name = std::filesystem::path(info.param.path).filename().string();
        std::replace(name.begin(), name.end(), '.', '_');
        return name;
    });

} // namespace
} // namespace Lumek
