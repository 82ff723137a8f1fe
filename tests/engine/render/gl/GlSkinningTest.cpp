/*
 * Checks that vertices follow their bones, by measuring where a small square lands and by
 * comparing pictures of a sphere. The square's tests pass joints, weights and bones through Bound
 * and Draw, then reduce the picture to one number with CentreX. The sphere's tests draw the same
 * pose in two ways and compare pixels, which also covers the normals, since the skin shader's
 * lighting depends on them. Targets are cleared to alpha 0, so that alpha tells drawn pixels from
 * background.
 */
#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "GlFixture.h"
#include "engine/render/gl/GlMesh.h"
#include "engine/render/gl/Projection.h"

namespace Lumek::Gl::Testing {
namespace {

glm::mat4 Move(float x) { return glm::translate(glm::mat4(1.0f), glm::vec3(x, 0.0f, 0.0f)); }

// The mean column of the non-transparent pixels, or -1 when there are none.
float CentreX(const Picture& picture) {
    double sum = 0.0;
    int count = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (picture.At(x, y).a != 0) {
                // Half a pixel is added to measure from pixel centres: the resting square covers
                // columns 24 to 39, whose mean is 31.5, giving 32, the middle of the target.
                sum += x + 0.5;
                ++count;
            }
    // No case expects a centre near -1, so a square that was not drawn fails the comparison
    // instead of dividing by zero.
    return count > 0 ? static_cast<float>(sum / count) : -1.0f;
}

class GlSkinningTest : public GlFixture {
protected:
    // A small square in the middle of a 64x64 target (identity matrices: clip space).
    Picture Draw(const MeshData& data, const std::vector<glm::mat4>& bones) {
        GlRenderTarget target(64, 64, 1);
        target.Bind();
        Device().Clear(glm::vec4(0.0f), true, true);
        GlMesh mesh(data);
        DrawCall call;
        call.mesh = &mesh;
        call.program = Unlit();
        call.bones = bones;
        Device().Draw(call);
        return ReadBack(target);
    }

    // Gives every vertex the same joints and weights, so the square moves as a whole and its
    // centre shifts by the weighted mean of the bones' moves.
    static MeshData Bound(glm::u16vec4 joints, glm::vec4 weights) {
        MeshData data = Rectangle({-0.25f, -0.25f}, {0.25f, 0.25f}, 0.0f);
        data.joints.assign(data.positions.size(), joints);
        data.weights.assign(data.positions.size(), weights);
        return data;
    }
};

struct SkinCase {
    const char* name;
    glm::u16vec4 joints;
    glm::vec4 weights;
    std::vector<glm::mat4> bones;
    float centreX;  // in pixels; one clip-space unit is 32 pixels
    friend void PrintTo(const SkinCase& c, std::ostream* out) { *out << c.name; }
};

class GlSkinPoseTest : public GlSkinningTest, public ::testing::WithParamInterface<SkinCase> {};

TEST_P(GlSkinPoseTest, VerticesFollowTheirBones) {
    const SkinCase& c = GetParam();
    // The smallest shift among the cases is 8 pixels, so a tolerance of 0.75 cannot hide a wrong
    // bone or weight.
    EXPECT_NEAR(CentreX(Draw(Bound(c.joints, c.weights), c.bones)), c.centreX, 0.75f);
}

// The expected centre is 32 plus 32 times the weighted move. HalfWeights: 0.5 * 0 + 0.5 * 0.5 =
// 0.25, so 32 + 8 = 40. FourthInfluence: 0.5 * -1 = -0.5, so 32 - 16 = 16, which shows that the
// fourth joint and weight are read. OtherBoneMoves moves a bone that the square does not use and
// expects no shift.
INSTANTIATE_TEST_SUITE_P(
    Cases, GlSkinPoseTest,
    ::testing::Values(
        SkinCase{"AtRest", {1, 0, 0, 0}, {1, 0, 0, 0}, {glm::mat4(1.0f), glm::mat4(1.0f)}, 32.0f},
        SkinCase{"BoneOneMoves", {1, 0, 0, 0}, {1, 0, 0, 0}, {glm::mat4(1.0f), Move(0.5f)}, 48.0f},
        SkinCase{"OtherBoneMoves", {1, 0, 0, 0}, {1, 0, 0, 0}, {Move(0.5f), glm::mat4(1.0f)}, 32.0f},
        SkinCase{"HalfWeights", {0, 1, 0, 0}, {0.5f, 0.5f, 0, 0}, {glm::mat4(1.0f), Move(0.5f)}, 40.0f},
        SkinCase{"FourthInfluence", {0, 0, 0, 2}, {0.5f, 0, 0, 0.5f}, {glm::mat4(1.0f), glm::mat4(1.0f), Move(-1.0f)}, 16.0f},
        SkinCase{"LastBone", {MaxBones - 1, 0, 0, 0}, {1, 0, 0, 0},
                 [] {
                     // A full palette in which only the last entry moves, so a palette cut short
                     // would leave the square at 32.
                     std::vector<glm::mat4> bones(MaxBones, glm::mat4(1.0f));
                     bones.back() = Move(-0.5f);
                     return bones;
                 }(),
                 16.0f}),
    [](const auto& info) { return info.param.name; });

// Bones a call does not give are identity, whatever an earlier call gave.
TEST_F(GlSkinningTest, MissingBonesDoNotKeepAnEarlierPose) {
    const MeshData data = Bound({1, 0, 0, 0}, {1, 0, 0, 0});
    // The order matters: this draw leaves a moved bone 1 behind, and the next one gives bone 0
    // only. A stale bone 1 would put the second square at 48 instead of 32.
    EXPECT_NEAR(CentreX(Draw(data, {glm::mat4(1.0f), Move(0.5f)})), 48.0f, 0.75f);
    EXPECT_NEAR(CentreX(Draw(data, {glm::mat4(1.0f)})), 32.0f, 0.75f);
}

// An unskinned mesh drawn with bones follows bone 0.
TEST_F(GlSkinningTest, MeshWithoutSkinFollowsBoneZero) {
    const MeshData data = Rectangle({-0.25f, -0.25f}, {0.25f, 0.25f}, 0.0f);
    // The two bones move opposite ways, so each outcome is distinct: 16 for bone 0, 48 for bone 1,
    // 32 if the bones were ignored.
    EXPECT_NEAR(CentreX(Draw(data, {Move(-0.5f), Move(0.5f)})), 16.0f, 0.75f);
}

class GlSkinnedSphereTest : public GlSkinningTest {
protected:
    // A sphere four units ahead, drawn with the skin colours distinct.
    Picture Sphere(std::string_view shader, const std::vector<glm::mat4>& bones, glm::mat4 model) {
        GlRenderTarget target(96, 96, 1);
        target.Bind();
        Device().Clear(glm::vec4(0.0f), true, true);
        MeshData data = Testing::Sphere(24, 48);
        // Binds every vertex fully to bone 0, so the bone acts on the whole sphere just as a model
        // matrix would.
        data.joints.assign(data.positions.size(), glm::u16vec4(0));
        data.weights.assign(data.positions.size(), glm::vec4(1, 0, 0, 0));
        GlMesh mesh(data);
        DrawCall call;
        call.mesh = &mesh;
        call.program = &Shaders().Get(shader);
        // The given model acts before the move, so a turn is about the sphere's own centre, as it
        // is when a bone does the turning.
        call.model = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 4)) * model;
        call.projection = PerspectiveLeftHanded(40.0f, 1.0f, 0.1f, 100.0f);
        call.bones = bones;
        call.skinColor = {1, 0, 0, 1};
        call.shadowColor = {0, 1, 0, 1};
        call.lightColor = {0, 0, 1, 1};
        Device().Draw(call);
        return ReadBack(target);
    }
};

class GlSkinnedVariantTest : public GlSkinnedSphereTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(GlSkinnedVariantTest, IdentityBonesDrawLikeTheStaticVariant) {
    const Picture skinned = Sphere(GetParam(), {glm::mat4(1.0f)}, glm::mat4(1.0f));
    const Picture still = Sphere(GetParam(), {}, glm::mat4(1.0f));
    // Guards against two empty pictures passing as equal. The sphere's outline has a radius of
    // about 34 pixels, some 3600 pixels in area, so 1000 is a loose lower bound.
    EXPECT_GT(still.Count([](const Rgba& p) { return p.a == 255; }), 1000);
    // Compares every byte without tolerance: an identity bone may not change even the rounding.
    EXPECT_EQ(skinned.rgba, still.rgba);
}

// The same turn given by a bone or by the model matrix gives the same
// picture: positions and normals both follow the bone. (Were the normals
// left behind, each point would be lit as the point 90 degrees away.)
TEST_F(GlSkinnedSphereTest, BonesTurnNormalsWithPositions) {
    // The turn is about the viewing axis through the sphere's centre, so the outline stays the
    // same and a difference can only come from the shading.
    const glm::mat4 turn = glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 0, 1));
    const Picture byBone = Sphere(GlShaderLibrary::UnlitSkin, {turn}, glm::mat4(1.0f));
    const Picture byModel = Sphere(GlShaderLibrary::UnlitSkin, {}, turn);
    int differing = 0;
    // Counts pixels with a channel more than 2 apart; at most 8 of the 96 * 96 = 9216 may be.
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x) differing += Near(byBone.At(x, y), byModel.At(x, y), 2) ? 0 : 1;
    EXPECT_LE(differing, 8) << "only rounding may differ";
}

// The suffix comes from the position in the list, so the order of the values must match the names
// in the lambda. The shader names themselves would not do, because gtest allows only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Shaders, GlSkinnedVariantTest,
                         ::testing::Values(std::string(GlShaderLibrary::UnlitTexture),
                                           std::string(GlShaderLibrary::UnlitSkin)),
                         [](const auto& info) { return info.index == 0 ? "UnlitTexture" : "UnlitSkin"; });

}  // namespace
}  // namespace Lumek::Gl::Testing
