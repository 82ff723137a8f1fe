/*
 * Checks the normals and bounds a mesh computes from its data, and how the renderer reacts when
 * that data is edited between renders. The first two tests work on the mesh alone, without a
 * device. The others change vertices or indices in place, with no call to announce it, and read
 * pixels back to see that the next render picks the change up.
 */
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "engine/core/Log.h"
#include "engine/core/LogSink.h"

namespace Lumek::Testing {
namespace {

using MeshTest = RenderTest;

TEST(MeshNormals, FacesPointOutOfTheirFront) {
    auto quad = QuadMesh({-1, -1}, {1, 1}, 5);
    quad->RecalculateNormals();
    ASSERT_EQ(quad->normals.size(), 4u);
    for (const glm::vec3& normal : quad->normals) EXPECT_EQ(normal, glm::vec3(0, 0, -1));

    // A shared vertex gets the area-weighted mean: a big face pointing -Z
    // and a small one pointing +X meet at vertex 0.
    Mesh fold;
    fold.vertices = {{0, 0, 0}, {0, 2, 0}, {2, 0, 0}, {0, 0, 1}, {0, 1, 0}};
    // Both submeshes add to the same normals. Face 0, 2, 1 has the cross product (0, 0, -4) and
    // face 0, 3, 4 has (1, 0, 0), which gives the ratio of -4 at vertex 0.
    fold.submeshes = {{0, 2, 1}, {0, 3, 4}};
    fold.vertices.push_back({5, 5, 5});  // on no face
    fold.RecalculateNormals();
    EXPECT_EQ(fold.normals[2], glm::vec3(0, 0, -1));
    EXPECT_NEAR(fold.normals[3].x, 1, 1e-6f);
    EXPECT_NEAR(glm::length(fold.normals[0]), 1, 1e-6f);
    EXPECT_NEAR(fold.normals[0].z / fold.normals[0].x, -4, 1e-5f);  // areas 2 and 0.5
    EXPECT_EQ(fold.normals[5], glm::vec3(0, 0, -1));

    // Index 9 is past the last of the six vertices, 0 to 5.
    fold.submeshes = {{0, 1, 9}};
    EXPECT_THROW(fold.RecalculateNormals(), ArgumentException);
}

TEST(MeshBounds, BoxAroundEveryVertex) {
    Mesh mesh;
    mesh.RecalculateBounds();
    // A mesh without vertices gets the default bounds.
    EXPECT_EQ(mesh.bounds, Bounds{});
    mesh.vertices = {{1, -2, 3}, {-4, 5, 0.5f}, {0, 0, 7}};
    mesh.RecalculateBounds();
    EXPECT_EQ(mesh.bounds.min, glm::vec3(-4, -2, 0.5f));
    EXPECT_EQ(mesh.bounds.max, glm::vec3(1, 5, 7));
    EXPECT_EQ(mesh.bounds.center(), glm::vec3(-1.5f, 1.5f, 3.75f));
}

TEST_F(MeshTest, ChangedVerticesAreDrawnAtTheNextRender) {
    Camera& camera = MakeCamera("Camera", {0, 0, 0});
    MeshRenderer& quad = MakeQuad("Quad", {-1, -1}, {1, 1}, 5, ColourMaterial(Green));
    EXPECT_EQ(At(RenderAndRead(camera), 32, 32), ToRgba(Green));
    for (glm::vec3& vertex : quad.sharedMesh->vertices) vertex.x += 2;
    const Image moved = RenderAndRead(camera);
    EXPECT_EQ(At(moved, 52, 32), ToRgba(Green));
    EXPECT_NE(At(moved, 32, 32), ToRgba(Green));
    // What remains is 0, 2, 1: bottom-left, bottom-right, top-right. Pixel (60, 40) lies below the
    // diagonal and (46, 24) above it.
    quad.sharedMesh->submeshes[0].resize(3);  // the top-left triangle goes
    const Image half = RenderAndRead(camera);
    EXPECT_EQ(At(half, 60, 40), ToRgba(Green));
    EXPECT_NE(At(half, 46, 24), ToRgba(Green));
}

TEST_F(MeshTest, AMeshThatCannotBeDrawnIsSkippedAndReportedOnce) {
    auto sink = std::make_shared<CaptureLogSink>();
    Log::AddSink(sink);
    Camera& camera = MakeCamera("Camera", {0, 0, 0});
    MeshRenderer& broken = MakeQuad("Broken", {-1, -1}, {1, 1}, 5, ColourMaterial(Red));
    // The quad has only four vertices, so index 40 points at none of them.
    broken.sharedMesh->submeshes[0][2] = 40;
    MakeQuad("Fine", {-3, -3}, {3, 3}, 8, ColourMaterial(Blue));
    // Together with the render on the next line this draws the broken mesh twice, yet one report
    // is expected.
    camera.Render();
    const Image picture = RenderAndRead(camera);
    // The sink is removed before the checks, so the log does not keep it after this test.
    Log::RemoveSink(sink);
    EXPECT_EQ(At(picture, 32, 32), ToRgba(Blue));
    int reports = 0;
    for (const auto& entry : sink->Entries())
        reports += entry.type == LogType::Error && entry.message.find("cannot be drawn") != std::string::npos;
    EXPECT_EQ(reports, 1);

    broken.sharedMesh->submeshes[0][2] = 1;  // repaired
    EXPECT_EQ(At(RenderAndRead(camera), 32, 32), ToRgba(Red));
}

}  // namespace
}  // namespace Lumek::Testing
