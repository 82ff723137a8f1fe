/*
 * Checks what ModelImporter makes of a glTF model: the object tree, meshes, materials, skins and
 * animation clips. Each test builds a small model with ImportFixture, turns it into GLB bytes,
 * reads it back through ReadGltf and inspects the imported template. The template itself is not in
 * a scene; tests that render or play make a copy with Instantiate and work on that. Many expected
 * numbers have their z sign turned, because glTF and the engine look along opposite z directions.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "ImportFixture.h"
#include "engine/anim/Animation.h"
#include "engine/assets/GltfReader.h"
#include "engine/assets/ModelImporter.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Player.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture2D.h"

namespace Lumek {
namespace {

using Testing::ImportFixture;

// The asset name serves twice: with .glb as the file name given to the reader, and bare as the
// name the importer uses for a new root.
ImportedModel Import(const ImportFixture& fixture, const std::string& asset = "asset") {
    const auto glb = fixture.Glb();
    return ModelImporter::Import(ReadGltf(glb, asset + ".glb"), asset);
}

// Each component may differ by 1e-5 by itself; the distance between the points is not measured.
bool Near(glm::vec3 a, glm::vec3 b) { return glm::all(glm::epsilonEqual(a, b, 1e-5f)); }

// Direct children only, in sibling order, so a comparison also checks that the importer keeps the
// order of the nodes.
std::vector<std::string> ChildNames(const SceneObject& object) {
    std::vector<std::string> names;
    for (const auto& child : object.GetTransform().Children()) names.push_back(child->Name());
    return names;
}

TEST(ModelImporter, OneRootIsTheTemplateRootAndSeveralGetANewOne) {
    ImportFixture single;
    // The parent -1 makes a node a scene root.
    const int hips = single.AddPlacedNode("hips", -1, {0, 1, 2});
    single.AddNode("legL", hips);
    single.AddPlacedNode("legR", hips, {0.5f, 0, 0});
    const auto one = Import(single);
    EXPECT_EQ(one.root->Name(), "hips");
    EXPECT_FALSE(one.root->InScene());
    // glTF's +Z is the engine's -Z.
    EXPECT_TRUE(Near(one.root->GetTransform().localPosition(), {0, 1, -2}));
    EXPECT_EQ(ChildNames(*one.root), (std::vector<std::string>{"legL", "legR"}));
    // A child's position is converted in its own local space; with z = 0 nothing changes.
    EXPECT_TRUE(Near(one.root->GetTransform().GetChild(1).localPosition(), {0.5f, 0, 0}));

    ImportFixture several;
    several.AddNode("body");
    several.AddPlacedNode("hat", -1, {0, 2, 0});
    const auto two = Import(several, "outfit");
    // With two scene roots neither can be the template root, so a new object named after the asset
    // holds both and stays at the origin.
    EXPECT_EQ(two.root->Name(), "outfit");
    EXPECT_EQ(ChildNames(*two.root), (std::vector<std::string>{"body", "hat"}));
    EXPECT_TRUE(Near(two.root->GetTransform().localPosition(), {0, 0, 0}));
}

TEST(ModelImporter, MeshesGetRenderersWithSharedMaterialsAndPicturesDecodedOnce) {
    ImportFixture fixture;
    const int picture = fixture.AddTexture(Testing::SolidPng(4, 2, {255, 0, 0, 255}), "image/png");
    // The base colour is a mid grey and the named "_Color" a blue, so the two cannot be mistaken
    // for each other in the check of precedence below.
    const int skin = fixture.AddMaterial("skin", "Lumek/Unlit-Skin", {0.5f, 0.5f, 0.5f, 1}, picture,
                                         {{"_SkinColor", {1, 0.8f, 0.6f, 1}}, {"_Color", {0, 0, 1, 1}}});
    const int cloth = fixture.AddMaterial("cloth", "", {0, 1, 0, 0.5f}, picture);
    // Three primitives give three submeshes; the -1 leaves the third without a material, for which
    // the importer must still supply one.
    const int mesh = fixture.AddQuadMesh({skin, cloth, -1}, false);
    const int a = fixture.AddNode("a");
    // b hangs below a, so a is the one scene root and becomes the template root, with b as its
    // child 0.
    const int b = fixture.AddNode("b", a);
    fixture.SetMesh(a, mesh);
    fixture.SetMesh(b, mesh);
    const auto model = Import(fixture);

    auto* first = model.root->GetComponent<MeshRenderer>();
    auto* second = model.root->GetTransform().GetChild(0).GetSceneObject().GetComponent<MeshRenderer>();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Two nodes showing one glTF mesh must hold the same mesh object and the same material
    // objects, not equal copies.
    EXPECT_EQ(first->sharedMesh, second->sharedMesh);
    EXPECT_EQ(first->sharedMaterials, second->sharedMaterials);
    ASSERT_EQ(first->sharedMesh->subMeshCount(), 3);
    ASSERT_EQ(first->sharedMaterials.size(), 3u);

    const auto& skinMaterial = *first->sharedMaterials[0];
    EXPECT_EQ(skinMaterial.Name(), "skin");
    EXPECT_EQ(skinMaterial.shader->Name(), "Lumek/Unlit-Skin");
    EXPECT_EQ(skinMaterial.GetColor("_SkinColor"), glm::vec4(1, 0.8f, 0.6f, 1));
    // A colour the material names itself wins over the base colour.
    EXPECT_EQ(skinMaterial.GetColor("_Color"), glm::vec4(0, 0, 1, 1));
    const auto& clothMaterial = *first->sharedMaterials[1];
    EXPECT_EQ(clothMaterial.shader->Name(), "Unlit/Texture");
    // This material names no colours, so "_Color" comes from the base colour, with its alpha of
    // 0.5 kept.
    EXPECT_EQ(clothMaterial.GetColor("_Color"), glm::vec4(0, 1, 0, 0.5f));
    EXPECT_EQ(first->sharedMaterials[2]->shader->Name(), "Unlit/Texture");
    // The stand-by material for a primitive without one has no texture.
    EXPECT_EQ(first->sharedMaterials[2]->mainTexture, nullptr);

    // Both materials show the one texture decoded from the one picture.
    ASSERT_NE(skinMaterial.mainTexture, nullptr);
    EXPECT_EQ(skinMaterial.mainTexture, clothMaterial.mainTexture);
    // The material holds its texture by a general type; the cast also proves that the importer
    // made a Texture2D, whose pixels can be read.
    const auto* texture = dynamic_cast<const Texture2D*>(skinMaterial.mainTexture.get());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), 4);
    EXPECT_EQ(texture->height(), 2);
    // The picture is solid red, so the first pixel is enough to show that red and green were not
    // swapped or lost.
    EXPECT_EQ(texture->Pixels().rgba[0], 255);
    EXPECT_EQ(texture->Pixels().rgba[1], 0);
}

TEST(ModelImporter, NormalsAreRecalculatedWhenTheModelHasNone) {
    ImportFixture given, missing;
    // The quad has a single material and thus a single triangle, although its four corners are in
    // the vertex data.
    given.SetMesh(given.AddNode("q"), given.AddQuadMesh({-1}, true));
    missing.SetMesh(missing.AddNode("q"), missing.AddQuadMesh({-1}, false));
    const auto withNormals = Import(given), without = Import(missing);
    const auto& stated = withNormals.root->GetComponent<MeshRenderer>()->sharedMesh->normals;
    const auto& recalculated = without.root->GetComponent<MeshRenderer>()->sharedMesh->normals;
    // Checked first, because the loop indexes both lists by the size of one.
    ASSERT_EQ(recalculated.size(), stated.size());
    // The quad faces glTF's +Z, which is the engine's -Z; turned faces keep their front.
    for (std::size_t i = 0; i < stated.size(); ++i) {
        EXPECT_TRUE(Near(stated[i], {0, 0, -1}));
        EXPECT_TRUE(Near(recalculated[i], stated[i])) << i;
    }
    // The largest corner stays (1, 1) in x and y; the quad lies in the plane z = 0, which
    // mirroring z leaves in place.
    EXPECT_TRUE(Near(without.root->GetComponent<MeshRenderer>()->sharedMesh->bounds.max, {1, 1, 0}));
}

TEST(ModelImporter, AQuadFacingItsGltfViewerFacesTheEngineCamera) {
    // glTF's viewer looks along -Z at the quad's front; the engine's camera
    // looks along +Z, so the imported quad is placed at z = +5 and must show.
    ImportFixture fixture;
    const int material = fixture.AddMaterial("white", "", glm::vec4(1));
    // Two primitives draw both triangles. The middle of the quad lies on the diagonal they share,
    // so one triangle alone would leave that pixel in doubt.
    fixture.SetMesh(fixture.AddNode("quad"), fixture.AddQuadMesh({material, material}, true));
    const auto model = Import(fixture);

    Player player;
    auto quad = SceneObject::Instantiate(*model.root);
    // The quad spans 0 to 1, so moving it by -0.5 in x and y centres it on the camera's axis.
    quad->GetTransform().SetLocalPosition({-0.5f, -0.5f, 5});
    auto eye = SceneObject::Create("eye");
    auto& camera = eye->AddComponent<Camera>();
    camera.targetTexture = std::make_shared<RenderTexture>(16, 16, 24);
    camera.Render();
    // ReadPixels copies from the active render texture, so the camera's target must be made active
    // after rendering and released again once the pixels are read.
    RenderTexture::SetActive(camera.targetTexture.get());
    Texture2D picture(16, 16);
    picture.ReadPixels(0, 0, 16, 16, 0, 0);
    RenderTexture::SetActive(nullptr);
    const auto& centre = picture.Pixels().rgba;
    // Column 8 of row 8 in a picture 16 pixels wide, four bytes each: (8 * 16 + 8) * 4 = 544, and
    // the alpha byte is at 547. The check needs a background whose alpha is not 255.
    const std::size_t middle = (8 * 16 + 8) * 4;
    EXPECT_EQ(centre[middle + 3], 255) << "the quad's front was culled as its back";
}

TEST(ModelImporter, SkinsBindTheirJointsAndFindTheirRootBone) {
    // scene roots: body (the skinned mesh), root -> hips -> {spine -> armL, legR}, other -> tail
    ImportFixture fixture;
    const int body = fixture.AddNode("body");
    const int root = fixture.AddNode("root");
    const int hips = fixture.AddNode("hips", root);
    const int spine = fixture.AddNode("spine", hips);
    const int armL = fixture.AddNode("armL", spine);
    const int legR = fixture.AddNode("legR", hips);
    const int other = fixture.AddNode("other");
    const int tail = fixture.AddNode("tail", other);
    // A skeleton of -1 leaves the root bone to the importer, which takes the nearest common
    // ancestor of the joints, a joint itself included: spine is above armL and so is its own
    // answer. A stated skeleton goes before that rule.
    const struct {
        std::vector<int> joints;
        int skeleton;
        std::string rootBone;
    } cases[] = {
        {{spine, armL}, -1, "spine"},
        {{armL, legR}, -1, "hips"},
        {{armL, legR}, root, "root"},
        {{armL, tail}, -1, "asset"},  // under different roots: the template root
    };
    const int mesh = fixture.AddQuadMesh({-1}, true, true);
    std::vector<int> skinned;
    for (const auto& c : cases) {
        // The skinned nodes are siblings added in the order of the cases, and the checks below
        // pair renderer i with case i by that order.
        const int node = fixture.AddNode("skinned" + std::to_string(skinned.size()), body);
        // The same glTF mesh is used with four different skins, which is what makes the importer
        // split it further down.
        fixture.SetMesh(node, mesh, fixture.AddSkin(c.joints, c.skeleton));
        skinned.push_back(node);
    }
    const auto model = Import(fixture);
    const auto renderers = model.root->GetComponentsInChildren<SkinnedMeshRenderer>();
    ASSERT_EQ(renderers.size(), std::size(cases));
    for (std::size_t i = 0; i < renderers.size(); ++i) {
        const auto& c = cases[i];
        const auto& renderer = *renderers[i];
        ASSERT_EQ(renderer.bones.size(), c.joints.size());
        for (std::size_t j = 0; j < c.joints.size(); ++j)
            EXPECT_EQ(renderer.bones[j]->Name(), fixture.model.nodes[c.joints[j]].name);
        ASSERT_TRUE(renderer.rootBone) << i;
        EXPECT_EQ(renderer.rootBone->Name(), c.rootBone) << i;
        ASSERT_EQ(renderer.sharedMesh->bindposes.size(), c.joints.size());
        // Column 3 of the matrix is the translation. The fixture moves joint 1 by -1 along y,
        // which turning z does not touch.
        EXPECT_FLOAT_EQ(renderer.sharedMesh->bindposes[1][3].y, -1.0f);
        // Vertex 2 is the upper right corner, one of the two that follow joint 1.
        EXPECT_EQ(renderer.sharedMesh->boneWeights[2].joints.x, 1);
    }
    // One mesh per skin, since the skin brings the bind poses.
    EXPECT_NE(renderers[0]->sharedMesh, renderers[1]->sharedMesh);

    // A copy's bones are the copy's objects.
    Player player;
    auto copy = SceneObject::Instantiate(*model.root);
    // Renderer 1 belongs to the joints armL and legR, whose root bone is hips.
    const auto* copied = copy->GetComponentsInChildren<SkinnedMeshRenderer>()[1];
    EXPECT_EQ(copied->rootBone.Get(), copy->GetTransform().FindDescendant("hips")->GetSceneObject().SharedFromThis().get());
    // Addresses are compared, as a reference still pointing into the template would have the right
    // name and yet be the wrong object.
    EXPECT_EQ(copied->bones[0].Get(), &copy->GetTransform().FindDescendant("armL")->GetSceneObject());
}

TEST(ModelImporter, AnimationsBecomeClipsBoundByNodeName) {
    ImportFixture fixture;
    const int rig = fixture.AddNode("rig");
    fixture.MarkAnimationPlayer(rig);
    const int hips = fixture.AddNode("hips", rig);
    const int head = fixture.AddNode("head", hips);
    // The hips move from z = 0 to z = 4 in 2 seconds, so glTF z is 2 per second; the head's scale
    // jumps from 1 to 2 at second 1.
    fixture.AddChannels("walk", {
        {hips, "translation", "LINEAR", {0, 2}, {0, 0, 0, 0, 0, 4}},
        {head, "scale", "STEP", {0, 1}, {1, 1, 1, 2, 2, 2}},
    });
    // Cubic: in-tangent, value, out-tangent per key; the out-tangent of 1 over 2 s makes
    // the middle 0.75 (0.5 of the value, 0.25 of the tangent scaled by the interval).
    fixture.AddChannels("nod", {{head, "translation", "CUBICSPLINE", {1, 3},
                                  {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}}});
    const auto model = Import(fixture);

    ASSERT_EQ(model.clips.size(), 2u);
    const auto walk = model.FindClip("walk"), nod = model.FindClip("nod");
    ASSERT_NE(walk, nullptr);
    ASSERT_NE(nod, nullptr);
    // A clip is as long as its latest key: 2 for walk, although the scale channel ends at 1, and 3
    // for nod, although its first key is at 1.
    EXPECT_FLOAT_EQ(walk->length, 2);
    EXPECT_FLOAT_EQ(nod->length, 3);
    // The targets come in the order of the channels.
    EXPECT_EQ(walk->TargetNames(), (std::vector<std::string>{"hips", "head"}));

    // The player on the marked node holds every clip, the first current.
    auto* player = model.root->GetComponent<Animation>();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetClipCount(), 2);
    EXPECT_EQ(player->clip(), walk);
    EXPECT_EQ(player->GetClip("nod"), nod);

    Player engine;
    auto copy = SceneObject::Instantiate(*model.root);
    // The root gets another name to show that sampling does not depend on what the copy itself is
    // called.
    copy->SetName("bone");
    // At 1.5 s the hips are at 4 * 1.5 / 2 = 3. The scale channel is past its last key and holds
    // that key's 2.
    walk->SampleAnimation(*copy, 1.5f);
    Transform& copiedHips = *copy->GetTransform().FindDescendant("hips");
    Transform& copiedHead = *copy->GetTransform().FindDescendant("head");
    EXPECT_TRUE(Near(copiedHips.localPosition(), {0, 0, -3}));  // glTF z 3
    EXPECT_TRUE(Near(copiedHead.localScale(), {2, 2, 2}));
    // Time 2 is halfway between the keys at 1 and 3. The Hermite weight of the out-tangent there
    // is 0.125, times 2 s and a tangent of 1 gives the 0.25.
    nod->SampleAnimation(*copy, 2);
    EXPECT_TRUE(Near(copiedHead.localPosition(), {0.75f, 0, 0}));

    // The copy's player starts the current clip on its own and the frame loop poses it.
    ASSERT_TRUE(copy->GetComponent<Animation>()->isPlaying());
    // Half a second into walk the hips are at glTF z = 4 * 0.5 / 2 = 1. They stood at -3 from the
    // sampling above, so the new position can only come from the frame.
    engine.Frame(0.5f);
    EXPECT_TRUE(Near(copiedHips.localPosition(), {0, 0, -1}));
}

TEST(ModelImporter, APictureThatIsNoPictureIsAFormatErrorNamingTheAsset) {
    ImportFixture fixture;
    // The bytes begin like a PNG signature but do not go on as one, so the decoder has to fail,
    // not a check of the declared type.
    const std::vector<std::uint8_t> garbage = {0x89, 'P', 'N', 'G', 1, 2, 3, 4, 5, 6, 7, 8};
    const int material = fixture.AddMaterial("m", "", glm::vec4(1), fixture.AddTexture(garbage, "image/png"));
    // The picture is put to use through a material on a mesh in the scene, so that importing has
    // reason to decode it.
    fixture.SetMesh(fixture.AddNode("q"), fixture.AddQuadMesh({material}, true));
    try {
        Import(fixture, "broken_hat");
        FAIL() << "imported a model with an unreadable picture";
    } catch (const FormatException& failure) {
        EXPECT_NE(std::string(failure.what()).find("broken_hat"), std::string::npos) << failure.what();
    }
}

}  // namespace
}  // namespace Lumek
