/*
 * Tests the content builders, mostly by reading back what they produce. Models go from GltfBuilder
 * to ReadGltf and archives from ArchiveBuilder to ZipArchive, so writer and reader must agree on
 * format and coordinates. The mesh tests judge winding, texture coordinates and skin weights from
 * the arrays that MeshBuilder's Finish returns, and the painter test compares single pixels. Bad
 * input has to end in an ArgumentException, thrown by the GltfBuilder call itself but for meshes
 * at Finish.
 */
#include <cmath>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "SampleFiles.h"
#include "content/ArchiveBuilder.h"
#include "content/GltfBuilder.h"
#include "content/MeshBuilder.h"
#include "content/Painter.h"
#include "engine/assets/GltfReader.h"
#include "engine/assets/ZipArchive.h"
#include "engine/core/Exceptions.h"

namespace Lumek::Content::Testing {
namespace {

// The joint is a position in the skin's joint list, not a node index: Box(0) below follows the
// first joint given to AddSkin, the arm. With -1 the box has no joint.
MeshData Box(int joint) {
    MeshBuilder mesh;
    mesh.BeginSubmesh(0);
    mesh.AddBox({0.0f, 0.0f, 1.0f}, glm::vec3(0.5f), {{}, joint, -1, glm::vec3(0.0f)});
    return mesh.Finish();
}

TEST(GltfBuilder, ModelReadsBackInThePlayersCoordinates) {
    // Each Add call returns an index that later calls take, so parents, pictures and joints have
    // to be added before whatever refers to them.
    GltfBuilder gltf;
    const int root = gltf.AddNode("root");
    const int arm = gltf.AddNode("arm", root, {1.0f, 2.0f, 3.0f});
    gltf.SetAnimationPlayer(root);
    const std::vector<std::uint8_t> picture = {1, 2, 3, 4, 5};
    MaterialSpec material = MaterialSpec::Unlit("cloth", gltf.AddPicture("cloth", picture, "image/png"));
    material.shader = "Lumek/Unlit-Skin";
    material.baseColor = {0.5f, 0.25f, 1.0f, 1.0f};
    material.colors["_SkinColor"] = {0.1f, 0.2f, 0.3f, 1.0f};
    gltf.AddMaterial(material);
    const int skinned = gltf.AddNode("skinned", root);
    gltf.SetMesh(skinned, gltf.AddMesh("box", Box(0)));
    gltf.SetSkin(skinned, gltf.AddSkin({arm}));
    // The channel finds its node by name. Translations fill x, y and z and leave w at 0; this one
    // lifts the arm from y = 2 to y = 3.
    gltf.AddAnimation("lift", {{"arm", ChannelPath::Translation, Interpolation::Linear, {0.0f, 0.5f},
                                {{1.0f, 2.0f, 3.0f, 0.0f}, {1.0f, 3.0f, 3.0f, 0.0f}}}});

    const ModelData model = ReadGltf(gltf.ToGlb(), "fixture");
    ASSERT_EQ(model.roots.size(), 1u);
    // Nodes read back in the order they were added: root is 0 and arm is 1.
    EXPECT_TRUE(model.nodes[0].animationPlayer);
    EXPECT_EQ(model.nodes[1].name, "arm");
    EXPECT_EQ(model.nodes[1].parent, 0);
    EXPECT_EQ(model.nodes[1].translation, glm::vec3(1.0f, 2.0f, -3.0f));  // z turned for the left-handed player
    ASSERT_EQ(model.materials.size(), 1u);
    EXPECT_EQ(model.materials[0].shader, "Lumek/Unlit-Skin");
    EXPECT_EQ(model.materials[0].baseColor, material.baseColor);
    EXPECT_EQ(model.materials[0].colors.at("_SkinColor"), material.colors["_SkinColor"]);
    ASSERT_EQ(model.pictures.size(), 1u);
    EXPECT_EQ(model.pictures[0].bytes, picture);
    EXPECT_EQ(model.pictures[0].mimeType, "image/png");
    const ModelData::Mesh& box = model.meshes.at(0);
    // Six faces with four corners each make 24 vertices, as faces share none; two triangles per
    // face make 36 indices.
    EXPECT_EQ(box.positions.size(), 24u);
    EXPECT_EQ(box.submeshes.at(0).indices.size(), 36u);
    // The root sits at the origin, so the arm's global z is -3 and adding 3 gives zero.
    EXPECT_NEAR(Global(model, 1)[3].z * 1.0f + 3.0f, 0.0f, 1e-6f);
    // The inverse bind matrix has to be turned to the player's side like the node. With the arm at
    // (1, 2, -3) it must move by (-1, -2, 3), or the skinned box would be displaced at rest.
    const glm::mat4 rest = Global(model, 1) * model.skins.at(0).inverseBindMatrices.at(0);
    EXPECT_NEAR(glm::length(glm::vec3(rest[3])), 0.0f, 1e-5f);
    ASSERT_EQ(model.animations.size(), 1u);
    EXPECT_EQ(model.animations[0].name, "lift");
    // The length follows from the last key, at 0.5.
    EXPECT_FLOAT_EQ(model.animations[0].length, 0.5f);
}

TEST(GltfBuilder, RefusesWhatTheModelCannotHold) {
    GltfBuilder gltf;
    // The sole valid content is node 0, with no pictures; each call below refers to something
    // beyond that.
    gltf.AddNode("root");
    EXPECT_THROW(gltf.AddAnimation("a", {{"missing", ChannelPath::Rotation, Interpolation::Linear, {0.0f}, {glm::vec4(0, 0, 0, 1)}}}),
                 ArgumentException);
    // The node exists this time, but a cubic spline needs three values per key (in-tangent, value,
    // out-tangent) and gets one.
    EXPECT_THROW(gltf.AddAnimation("a", {{"root", ChannelPath::Rotation, Interpolation::CubicSpline, {0.0f}, {glm::vec4(0, 0, 0, 1)}}}),
                 ArgumentException);
    EXPECT_THROW(gltf.AddMaterial(MaterialSpec::Unlit("m", 3)), ArgumentException);
    EXPECT_THROW(gltf.AddNode("child", 7), ArgumentException);
    MeshData broken = Box(-1);
    // The box has 24 vertices, so index 999 points past them. The extra entry also leaves 37
    // indices, which is not a whole number of triangles.
    broken.submeshes[0].indices.push_back(999);
    EXPECT_THROW(gltf.AddMesh("broken", broken), ArgumentException);
}

// Every closed shape's triangles face away from its middle.
TEST(MeshBuilder, ClosedShapesFaceOutward) {
    struct Case {
        const char* name;
        std::function<void(MeshBuilder&)> add;
        // A point inside the shape, from which the test measures what outward means.
        glm::vec3 middle;
    };
    // The tubes run down, up and sideways, so that a winding which depends on the tube's direction
    // would show.
    const Case cases[] = {
        {"ellipsoid", [](MeshBuilder& m) { m.AddEllipsoid({1.0f, 2.0f, 3.0f}, {0.5f, 1.0f, 0.25f}, {}); }, {1.0f, 2.0f, 3.0f}},
        {"upright tube", [](MeshBuilder& m) { m.AddTube({0.0f, 1.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 0.3f, {}, true); }, {0.0f, 0.0f, 0.0f}},
        {"rising tube", [](MeshBuilder& m) { m.AddTube({0.0f, -1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.3f, {}, true); }, {0.0f, 0.0f, 0.0f}},
        {"sideways tube", [](MeshBuilder& m) { m.AddTube({-1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 0.3f, {}, true); }, {0.0f, 0.0f, 0.0f}},
        {"box", [](MeshBuilder& m) { m.AddBox({0.0f, 0.0f, 0.0f}, {1.0f, 2.0f, 3.0f}, {}); }, {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        MeshBuilder builder;
        c.add(builder);
        const MeshData mesh = builder.Finish();
        // The cases add shapes without calling BeginSubmesh, and the triangles are still expected
        // in submesh 0.
        for (std::size_t i = 0; i < mesh.submeshes[0].indices.size(); i += 3) {
            const glm::vec3 a = mesh.positions[mesh.submeshes[0].indices[i]];
            const glm::vec3 b = mesh.positions[mesh.submeshes[0].indices[i + 1]];
            const glm::vec3 d = mesh.positions[mesh.submeshes[0].indices[i + 2]];
            // The cross product points to the side from which the corners run counterclockwise:
            // (0,0,0), (1,0,0), (0,1,0) gives +Z.
            const glm::vec3 facing = glm::cross(b - a, d - a);
            if (glm::length(facing) < 1e-7f) {
                continue;  // a sliver at a pole
            }
            // These shapes are convex, so an outward normal and the line from the middle to the
            // triangle's centre make a positive dot product.
            EXPECT_GT(glm::dot(facing, (a + b + d) / 3.0f - c.middle), 0.0f) << c.name << " triangle " << i / 3;
        }
    }
}

TEST(MeshBuilder, FlatShapesFaceTheFrontAndTwoSidedOnesBothWays) {
    MeshBuilder front;
    front.AddQuad({0.0f, 0.0f, 0.0f}, {1.0f, 1.0f}, {});
    const MeshData quad = front.Finish();
    // Gives the z part of the normal of the triangle starting at index i; the tests use its sign,
    // negative being the front.
    const auto facingZ = [](const MeshData& mesh, std::size_t i) {
        const auto& idx = mesh.submeshes[0].indices;
        return glm::cross(mesh.positions[idx[i + 1]] - mesh.positions[idx[i]], mesh.positions[idx[i + 2]] - mesh.positions[idx[i]]).z;
    };
    ASSERT_EQ(quad.submeshes[0].indices.size(), 6u);
    EXPECT_LT(facingZ(quad, 0), 0.0f);
    EXPECT_LT(facingZ(quad, 3), 0.0f);
    // The picture's top left sits at the +X, +Y corner, which a viewer at the front sees top left.
    for (std::size_t v = 0; v < quad.positions.size(); ++v) {
        // Seen from -Z with +Y up, +X is on the left, so u falls as x grows: corner (+X, +Y) has
        // (0, 0) and corner (-X, -Y) has (1, 1).
        EXPECT_EQ(quad.uvs[v], glm::vec2(quad.positions[v].x < 0.0f ? 1.0f : 0.0f, quad.positions[v].y > 0.0f ? 0.0f : 1.0f));
    }

    MeshBuilder both;
    const glm::vec2 square[] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    both.AddPolygon(square, 0.0f, {}, true);
    const MeshData polygon = both.Finish();
    int toFront = 0;
    int toBack = 0;
    // The conditional picks the counter itself, so the += changes toFront or toBack directly.
    for (std::size_t i = 0; i < polygon.submeshes[0].indices.size(); i += 3) {
        (facingZ(polygon, i) < 0.0f ? toFront : toBack) += 1;
    }
    EXPECT_EQ(toFront, toBack);
    // Equal counts alone would also hold for a polygon with no triangles.
    EXPECT_GT(toFront, 0);
}

TEST(MeshBuilder, RefusesMixedSkinningAndEmptyMeshes) {
    MeshBuilder mixed;
    mixed.AddBox({}, glm::vec3(1.0f), {{}, 0, -1, glm::vec3(0.0f)});
    // This box names no joint while the first is bound to joint 0. Adding it is allowed; the
    // mixture is refused at Finish.
    mixed.AddBox({}, glm::vec3(1.0f), {});
    EXPECT_THROW(mixed.Finish(), ArgumentException);
    EXPECT_THROW(MeshBuilder().Finish(), ArgumentException);
}

TEST(MeshBuilder, BlendedTubesRampTheirWeights) {
    MeshBuilder builder;
    builder.AddTube({0.0f, 1.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 0.2f, {{}, 2, 5, glm::vec3(0.0f)}, false);
    const MeshData mesh = builder.Finish();
    for (std::size_t v = 0; v < mesh.positions.size(); ++v) {
        // Share of the way down the tube: y = 1 gives 0, y = 0 gives 0.5 and y = -1 gives 1. The
        // first joint's weight falls from 1 to 0 as the second's rises.
        const float t = (1.0f - mesh.positions[v].y) / 2.0f;
        EXPECT_EQ(mesh.joints[v].x, 2);
        EXPECT_NEAR(mesh.weights[v].x, 1.0f - t, 1e-5f);
        // At the very top the second weight is 0, so the joint stored beside it does not matter
        // and is not checked.
        if (t > 0.0f) {
            EXPECT_EQ(mesh.joints[v].y, 5);
            EXPECT_NEAR(mesh.weights[v].y, t, 1e-5f);
        }
    }
}

TEST(Painter, FillsShapesWithSoftEdgesOverTheBackground) {
    Painter painter(32, 32, Hex(0x0000FF));
    // The centre (16.5, 16.5) is the middle of pixel (16, 16). Radius 8 puts the edge at x = 24.5,
    // the middle of pixel (24, 16).
    painter.Fill(Sdf::Circle({16.5f, 16.5f}, 8.0f), Hex(0xFF0000));
    painter.Fill(Sdf::Box({4.0f, 4.0f}, {4.0f, 4.0f}), Hex(0xFFFFFF, 0.5f));
    const auto pixel = [&](int x, int y) {
        // Rows follow each other with four bytes per pixel: (24, 16) starts at (16 * 32 + 24) * 4
        // = 2144.
        const auto* p = &painter.Picture().rgba[static_cast<std::size_t>(y * 32 + x) * 4];
        return glm::ivec4(p[0], p[1], p[2], p[3]);
    };
    EXPECT_EQ(pixel(16, 16), glm::ivec4(255, 0, 0, 255));
    EXPECT_EQ(pixel(30, 30), glm::ivec4(0, 0, 255, 255));
    // Half white over blue: red and green are 0.5 * 255 = 127.5, rounded to 128, and blue stays at
    // 255.
    EXPECT_EQ(pixel(2, 2), glm::ivec4(128, 128, 255, 255));
    // The pixel whose centre lies on the circle is half of each colour.
    EXPECT_EQ(pixel(24, 16), glm::ivec4(128, 0, 128, 255));
}

TEST(ArchiveBuilder, EntriesReadBackWithThePlayersZipReader) {
    const std::vector<std::uint8_t> glb = {9, 8, 7};
    const auto archive = ZipArchive::Open(ArchiveBuilder().AddText("wave.txt", "{\"id\":\"wave\"}").Add("wave.glb", glb).Finish());
    // Entries are listed in the order they were added, not sorted by name.
    EXPECT_EQ(archive->EntryNames(), (std::vector<std::string>{"wave.txt", "wave.glb"}));
    EXPECT_EQ(archive->Read("wave.glb"), glb);
    const std::vector<std::uint8_t> text = archive->Read("wave.txt");
    EXPECT_EQ(std::string(text.begin(), text.end()), "{\"id\":\"wave\"}");
}

}  // namespace
}  // namespace Lumek::Content::Testing
