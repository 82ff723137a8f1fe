#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "RenderFixture.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/Transform.h"

namespace Lumek::Testing {
namespace {

using SkinnedMeshRendererTest = RenderTest;

// A quad around (0, 0, 5) bound wholly to bone 0, whose bind pose is the
// bone's starting place (2, 0, 0): the quad starts where it was modelled and
// moves with the bone.
SkinnedMeshRenderer& MakeSkinnedQuad(SceneObject& object, const std::shared_ptr<SceneObject>& bone) {
    auto mesh = QuadMesh({-1, -1}, {1, 1}, 5);
    // All four vertices give their full weight to the first entry, bone 0; the other three entries
    // weigh nothing.
    mesh->boneWeights.assign(4, BoneWeight{{0, 0, 0, 0}, {1, 0, 0, 0}});
    // Bone times bind pose is the identity while the bone is at x = 2. With the bone at x = 4 it
    // is a move by 4 - 2 = 2 to the right.
    mesh->bindposes = {glm::inverse(glm::translate(glm::mat4(1), glm::vec3(2, 0, 0)))};
    SkinnedMeshRenderer& renderer = object.AddComponent<SkinnedMeshRenderer>();
    renderer.sharedMesh = mesh;
    renderer.bones = {bone};
    renderer.rootBone = bone;
    renderer.SetSharedMaterial(ColourMaterial(Green));
    return renderer;
}

bool GreenAt(const Image& picture, int x, int y) { return At(picture, x, y) == ToRgba(Green); }

TEST_F(SkinnedMeshRendererTest, FollowsItsBoneOncePerFrameOrAtEveryRender) {
    for (bool perRender : {false, true}) {
        Camera& camera = MakeCamera("Camera", {0, 0, 0});
        auto bone = SceneObject::Create("Bone");
        bone->GetTransform().SetLocalPosition({2, 0, 0});
        auto body = SceneObject::Create("Body");
        // The renderer's own placement does not move skinned vertices.
        body->GetTransform().SetLocalPosition({0, 7, 0});
        SkinnedMeshRenderer& renderer = MakeSkinnedQuad(*body, bone);
        renderer.forceMatrixRecalculationPerRender = perRender;

        const Image start = RenderAndRead(camera);
        EXPECT_TRUE(GreenAt(start, 32, 32)) << "per render " << perRender;
        EXPECT_FALSE(GreenAt(start, 52, 32)) << "per render " << perRender;

        // Moving the bone 2 right moves the quad about 22 pixels right.
        bone->GetTransform().SetLocalPosition({4, 0, 0});
        // Still the same frame: without forceMatrixRecalculationPerRender the matrices of the
        // first render are used again and the quad stays in the centre; with it the quad has
        // already moved.
        const Image sameFrame = RenderAndRead(camera);
        EXPECT_EQ(GreenAt(sameFrame, 52, 32), perRender) << "per render " << perRender;
        EXPECT_EQ(GreenAt(sameFrame, 32, 32), !perRender) << "per render " << perRender;

        // A new frame makes the renderer take the bone's new place in both modes.
        player.Frame(1.0f / 60);
        const Image nextFrame = RenderAndRead(camera);
        EXPECT_TRUE(GreenAt(nextFrame, 52, 32)) << "per render " << perRender;
        EXPECT_FALSE(GreenAt(nextFrame, 32, 32)) << "per render " << perRender;

        // The second pass creates objects with the same names, so those of the first have to go;
        // otherwise Find could return an old one and the old quad would show in the new pictures.
        for (const char* name : {"Camera", "Bone", "Body"})
            EngineObject::DestroyImmediate(player.GetScene().Find(name)->SharedFromThis());
    }
}

TEST_F(SkinnedMeshRendererTest, MissingBonesUseTheIdentity) {
    Camera& camera = MakeCamera("Camera", {0, 0, 0});
    auto bone = SceneObject::Create("Bone");
    auto body = SceneObject::Create("Body");
    // The bone stands at the origin while the bind pose moves by -2, so using them would shift the
    // quad about 22 pixels left and clear column 32. Green there shows that the identity was used.
    SkinnedMeshRenderer& renderer = MakeSkinnedQuad(*body, bone);
    renderer.forceMatrixRecalculationPerRender = true;
    struct Case {
        const char* name;
        std::vector<Ref<SceneObject>> bones;
    };
    // With the identity instead of bone * bind pose the quad stays where it
    // was modelled, whatever the bind pose says.
    for (const Case& c : {Case{"empty entry", {Ref<SceneObject>()}}, Case{"no entry", {}}}) {
        // An empty reference and a list too short for index 0 are both treated as a missing bone.
        renderer.bones = c.bones;
        const Image picture = RenderAndRead(camera);
        EXPECT_TRUE(GreenAt(picture, 32, 32)) << c.name;
    }
    bone->GetTransform().SetLocalPosition({4, 0, 0});
    renderer.bones = {bone};
    // The list still refers to the bone, and `bone` still holds the object, yet once destroyed it
    // counts as missing. Had its place at x = 4 been used, the quad would have left column 32.
    EngineObject::DestroyImmediate(bone);
    EXPECT_TRUE(GreenAt(RenderAndRead(camera), 32, 32)) << "destroyed bone";
}

TEST_F(SkinnedMeshRendererTest, TemplateCopiesPointAtTheirOwnBones) {
    auto prefab = SceneObject::CreateTemplate("Figure");
    auto bone = SceneObject::CreateTemplate("Bone");
    bone->GetTransform().SetParent(&prefab->GetTransform(), false);
    bone->GetTransform().SetLocalPosition({2, 0, 0});
    auto outside = SceneObject::Create("Outside");
    SkinnedMeshRenderer& original = MakeSkinnedQuad(*prefab, bone);
    // No vertex is weighted to this second bone; it is there to show what copying does with a
    // reference that leads out of the template.
    original.bones.push_back(outside);
    MeshRenderer& still = prefab->AddComponent<MeshRenderer>();
    still.sharedMesh = QuadMesh({-1, -1}, {1, 1}, 9);
    still.sharedMaterials = original.sharedMaterials;
    original.material();  // the template's own instance stays with it

    auto copy = SceneObject::Instantiate(*prefab);
    auto* skinned = copy->GetComponent<SkinnedMeshRenderer>();
    ASSERT_NE(skinned, nullptr);
    // The bone is the only child given to the template, so its copy is child 0.
    SceneObject* copiedBone = &copy->GetTransform().GetChild(0).GetSceneObject();
    ASSERT_EQ(skinned->bones.size(), 2u);
    // References to objects inside the template are redirected to their copies, in the bone list
    // and in rootBone alike.
    EXPECT_EQ(skinned->bones[0].Get(), copiedBone);
    EXPECT_EQ(skinned->rootBone.Get(), copiedBone);
    EXPECT_EQ(skinned->bones[1].Get(), outside.get());  // not part of the template: kept
    // Meshes and materials are shared with the template, not duplicated.
    EXPECT_EQ(skinned->sharedMesh, original.sharedMesh);
    EXPECT_EQ(skinned->sharedMaterials, original.sharedMaterials);
    EXPECT_FALSE(skinned->HasOwnMaterial(0));

    auto* copiedStill = copy->GetComponent<MeshRenderer>();
    ASSERT_NE(copiedStill, nullptr);
    EXPECT_EQ(copiedStill->sharedMesh, still.sharedMesh);
    EXPECT_EQ(copiedStill->sharedMaterials, still.sharedMaterials);

    // The copy draws with its own bone.
    Camera& camera = MakeCamera("Camera", {0, 0, 0});
    // The plain quad has the same green material and covers the centre, so left enabled it would
    // make the last check fail.
    copiedStill->enabled = false;
    // Only the copy's bone moves; the template's stays at x = 2. A copy still tied to the
    // template's bone would show in column 32 instead of 52.
    copiedBone->GetTransform().SetLocalPosition({4, 0, 0});
    const Image picture = RenderAndRead(camera);
    EXPECT_TRUE(GreenAt(picture, 52, 32));
    EXPECT_FALSE(GreenAt(picture, 32, 32));
}

// A multisampled target cleared to a colour is resolved only where the
// gathered meshes can reach; the picture has the bytes a whole resolve gives
// (which a mesh crossing the eye's plane forces). The quad's weights either
// blend its two bones, or (negative) carry it beyond both, where no box
// around the bones' placements reaches.
struct ReachCase {
    const char* name;
    glm::vec2 weights;
};

class ResolveReach : public RenderTest, public ::testing::WithParamInterface<ReachCase> {};

TEST_P(ResolveReach, GivesTheWholeResolvesBytes) {
    Camera& camera = MakeCamera("Camera", {0, 0, 0});
    camera.targetTexture = std::make_shared<RenderTexture>(96, 64, 24, RenderTextureFormat::ARGB32, 4);
    camera.clearFlags = CameraClearFlags::SolidColor;
    camera.backgroundColor = glm::vec4(0.2f, 0.4f, 0.6f, 0.5f);
    // Bone 0 carries the quad 1.5 right of where it was modelled, bone 1
    // leaves it there; its edges are those of its box, so any pixel the reach
    // misses shows.
    auto carried = SceneObject::Create("Carried");
    carried->GetTransform().SetLocalPosition({3.5f, 0.3f, 0.0f});
    auto staying = SceneObject::Create("Staying");
    staying->GetTransform().SetLocalPosition({2.0f, 0.0f, 0.0f});
    auto body = SceneObject::Create("Body");
    SkinnedMeshRenderer& quad = MakeSkinnedQuad(*body, carried);
    const glm::vec2 w = GetParam().weights;
    quad.sharedMesh->boneWeights.assign(4, BoneWeight{{0, 1, 0, 0}, {w.x, w.y, 0, 0}});
    quad.sharedMesh->bindposes.push_back(quad.sharedMesh->bindposes.front());
    quad.bones = {carried, staying};
    // A ball half outside the picture, so the reach is clamped to the target.
    MeshRenderer& ball = SceneObject::Create("Ball")->AddComponent<MeshRenderer>();
    ball.sharedMesh = SphereMesh({-3.2f, -1.0f, 6.0f}, 1.0f);
    ball.SetSharedMaterial(ColourMaterial(Red));

    const Image reached = RenderAndRead(camera);
    // A triangle from behind the eye to in front of it, with no material.
    auto across = std::make_shared<Mesh>("Across");
    across->vertices = {{-1, -1, -1}, {1, -1, -1}, {0, -1, 3}};
    across->submeshes = {{0, 1, 2}};
    across->RecalculateNormals();
    across->RecalculateBounds();
    SceneObject::Create("Across")->AddComponent<MeshRenderer>().sharedMesh = across;
    const Image whole = RenderAndRead(camera);

    EXPECT_EQ(reached.rgba, whole.rgba);
    int green = 0;
    int red = 0;
    for (int y = 0; y < whole.height; ++y) {
        for (int x = 0; x < whole.width; ++x) {
            green += At(whole, x, y) == ToRgba(Green);
            red += At(whole, x, y) == ToRgba(Red);
        }
    }
    EXPECT_GT(green, 100) << "the quad is not in the picture";
    EXPECT_GT(red, 20) << "the ball is not in the picture";
}

INSTANTIATE_TEST_SUITE_P(Weights, ResolveReach,
                         ::testing::Values(ReachCase{"Blended", {0.5f, 0.5f}}, ReachCase{"Beyond", {2.0f, -1.0f}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Lumek::Testing
