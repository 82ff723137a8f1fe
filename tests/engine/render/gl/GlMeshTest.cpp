/*
 * Checks what GlMesh reports about its data, that each submesh draws just its own indices, and
 * that inconsistent data throws GlError. The tests start from the four-corner Rectangle and change
 * its arrays. The refusal cases share one body: it builds a complete skinned mesh, lets the case's
 * function spoil it, and expects the constructor to throw.
 */
#include <gtest/gtest.h>

#include <functional>

#include "GlFixture.h"
#include "engine/render/gl/GlError.h"
#include "engine/render/gl/GlMesh.h"

namespace Lumek::Gl::Testing {
namespace {

class GlMeshTest : public GlFixture {};

TEST_F(GlMeshTest, ReportsWhatItHolds) {
    MeshData data = Rectangle({-1.0f, -1.0f}, {1.0f, 1.0f}, 0.0f);
    // Normals are optional, so the mesh must accept their absence and report it. The two submeshes
    // added below, one of them empty, both count, making three.
    data.normals.clear();
    data.submeshIndices.push_back({2, 3, 0});
    data.submeshIndices.emplace_back();
    GlMesh mesh(data);
    EXPECT_EQ(mesh.VertexCount(), 4);
    EXPECT_EQ(mesh.SubmeshCount(), 3);
    EXPECT_FALSE(mesh.HasNormals());
    EXPECT_TRUE(mesh.HasUvs());
    EXPECT_FALSE(mesh.HasSkin());
}

// Each submesh draws its own triangles; an empty one draws nothing.
TEST_F(GlMeshTest, SubmeshesDrawTheirOwnTriangles) {
    MeshData data = Rectangle({-1.0f, -1.0f}, {1.0f, 1.0f}, 0.0f);
    data.submeshIndices = {{0, 1, 2}, {0, 2, 3}, {}};  // lower right, upper left, none
    GlMesh mesh(data);
    const Rgba white{255, 255, 255, 255};
    const Rgba none{0, 0, 0, 0};
    // The first column is for pixel (13, 13) at the lower right, the second for (2, 2) at the
    // upper left. Row 0 is the top, and both pixels lie well away from the shared diagonal.
    const Rgba expected[3][2] = {{white, none}, {none, white}, {none, none}};
    for (int submesh = 0; submesh < 3; ++submesh) {
        // A new target for each submesh, so that nothing drawn by the one before can pass for this
        // one's triangles.
        GlRenderTarget target(16, 16, 1);
        target.Bind();
        Device().Clear(glm::vec4(0.0f), true, true);
        DrawCall call;
        call.mesh = &mesh;
        call.submesh = submesh;
        call.program = Unlit();
        Device().Draw(call);
        const Picture picture = ReadBack(target);
        EXPECT_EQ(picture.At(13, 13), expected[submesh][0]) << "submesh " << submesh;
        EXPECT_EQ(picture.At(2, 2), expected[submesh][1]) << "submesh " << submesh;
    }
}

// The name serves as the test's suffix and, through PrintTo, as its printed value.
struct BadMeshCase {
    const char* name;
    std::function<void(MeshData&)> spoil;
    friend void PrintTo(const BadMeshCase& c, std::ostream* out) { *out << c.name; }
};

class GlBadMeshTest : public GlMeshTest, public ::testing::WithParamInterface<BadMeshCase> {};

TEST_P(GlBadMeshTest, IsRefused) {
    MeshData data = Rectangle({-1.0f, -1.0f}, {1.0f, 1.0f}, 0.0f);
    // Joints and weights make the starting mesh complete, so that the cases on skin data have
    // something to shorten or remove.
    data.joints.assign(4, glm::u16vec4(0));
    data.weights.assign(4, glm::vec4(1, 0, 0, 0));
    GetParam().spoil(data);
    // The braces matter: GlMesh(data) as a statement would declare a new variable called data
    // instead of building a mesh from this one.
    EXPECT_THROW(GlMesh{data}, GlError);
}

// Most of the bad values sit just past a limit: index 4 with vertices 0 to 3, five indices where
// triangles need a multiple of three, joint MaxBones where the last valid one is MaxBones - 1.
// That joint has weight 0 and must be refused all the same. HugeIndex would turn into -1 in a
// signed 32-bit comparison.
INSTANTIATE_TEST_SUITE_P(
    Cases, GlBadMeshTest,
    ::testing::Values(BadMeshCase{"IndexPastTheVertices", [](MeshData& m) { m.submeshIndices[0][4] = 4; }},
                      BadMeshCase{"HugeIndex", [](MeshData& m) { m.submeshIndices[0][0] = 0xFFFFFFFFu; }},
                      BadMeshCase{"PartTriangle", [](MeshData& m) { m.submeshIndices[0].pop_back(); }},
                      BadMeshCase{"ShortNormals", [](MeshData& m) { m.normals.pop_back(); }},
                      BadMeshCase{"LongUvs", [](MeshData& m) { m.uvs.emplace_back(); }},
                      BadMeshCase{"JointsWithoutWeights", [](MeshData& m) { m.weights.clear(); }},
                      BadMeshCase{"WeightsWithoutJoints", [](MeshData& m) { m.joints.clear(); }},
                      BadMeshCase{"ShortJoints", [](MeshData& m) { m.joints.pop_back(); }},
                      BadMeshCase{"JointPastThePalette", [](MeshData& m) { m.joints[2].w = MaxBones; }},
                      BadMeshCase{"IndicesWithoutVertices",
                                  [](MeshData& m) {
                                      m = MeshData();
                                      // Even index 0 is out of range when there are no vertices.
                                      m.submeshIndices = {{0, 0, 0}};
                                  }}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace Lumek::Gl::Testing
