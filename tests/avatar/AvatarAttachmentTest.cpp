/*
 * Checks how an avatar hangs accessory meshes onto its skeleton or its skin and takes them off
 * again. The tests write small archives and pictures, call SetAccessory or UnsetAccessory, then
 * read the scene tree, the textures, the archive reference counts and the log. An attached object
 * is expected to hold one archive reference until it is destroyed, and that count is followed
 * through missing bones, missing pictures, shared objects and the destruction of the whole avatar.
 * The first two tests need no accessory: they cover the skeleton, which has to be in place before
 * the avatar component.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include <string>
#include <vector>

#include "avatar/AvatarFixture.h"
#include "engine/anim/Animation.h"
#include "engine/core/Exceptions.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture2D.h"

namespace LumekAvatar::Testing {
namespace {

using Lumek::LogType;
using Lumek::SceneObject;
constexpr auto Skinned = MeshSpec::Shape::Skinned;

class AvatarAttachmentTest : public AvatarFixture {
protected:
    // The one object of that name under `parent`'s children.
    static SceneObject* ChildNamed(SceneObject& parent, const std::string& name) {
        for (const auto& child : parent.GetTransform().Children())
            if (child->Name() == name) return child.get();
        return nullptr;
    }

    // Null when the object has no renderer, no material or no live texture; callers assert on it
    // before reading sizes.
    static Lumek::Texture* MainTexture(SceneObject& object) {
        auto* renderer = object.GetComponentInChildren<Lumek::Renderer>();
        return renderer && renderer->sharedMaterial() ? renderer->sharedMaterial()->LiveMainTexture() : nullptr;
    }
};

bool Near(glm::vec3 a, glm::vec3 b) { return glm::all(glm::epsilonEqual(a, b, 1e-4f)); }

// The container stands at (1, 2, 3) while the skeleton stays at the world origin, which leaves the
// negated (-1, -2, -3) as its local position.
TEST_F(AvatarAttachmentTest, AttachBoneTurnsTheSkeletonAndKeepsItsWorldPlacement) {
    auto container = SceneObject::Create("moved");
    container->GetTransform().SetLocalPosition({1.0f, 2.0f, 3.0f});
    const auto skeleton = Avatar::AttachBone(*container);
    EXPECT_EQ(skeleton->Name(), "bone");
    EXPECT_EQ(skeleton->GetTransform().parent(), &container->GetTransform());
    EXPECT_TRUE(Near(skeleton->GetTransform().position(), glm::vec3(0.0f)));
    EXPECT_TRUE(Near(skeleton->GetTransform().localPosition(), {-1.0f, -2.0f, -3.0f}));
    const glm::quat turned = Lumek::Transform::EulerToQuaternion({0.0f, 180.0f, 0.0f});
    // A quaternion and its negative are the same rotation, so the dot product is compared without
    // its sign.
    EXPECT_NEAR(std::abs(glm::dot(skeleton->GetTransform().localRotation(), turned)), 1.0f, 1e-5f);
    EXPECT_TRUE(skeleton->GetComponent<Lumek::Animation>());
}

// The skeleton already has a head, and the second one is a sibling of the skeleton. Names
// therefore have to be unique in the whole container, and adding the component is what fails.
TEST_F(AvatarAttachmentTest, CreationFailsOnADuplicateObjectName) {
    auto container = SceneObject::Create("twins");
    Avatar::AttachBone(*container);
    SceneObject::Create("head")->GetTransform().SetParent(&container->GetTransform());
    EXPECT_EQ(FailureOf([&] { container->AddComponent<Avatar>(); }),
              "Avatar: two objects of the hierarchy are named head");
}

// WriteMesh places the root at (5, 5, 5) with scale 2, so the zero offset and unit scale checked
// here have to come from attaching.
TEST_F(AvatarAttachmentTest, BoneAttachmentSitsExactlyOnTheBoneWithItsPicture) {
    const auto hat = WriteAccessory(MeshSpec{.id = "hat", .type = 11, .attach = "head"});
    Avatar& avatar = MakeAvatar();
    avatar.SetAccessory(hat);

    SceneObject* object = ChildNamed(Bone(avatar, "head"), "hat_mesh");
    ASSERT_TRUE(object);
    EXPECT_TRUE(Near(object->GetTransform().localPosition(), glm::vec3(0.0f)));
    EXPECT_TRUE(Near(object->GetTransform().localScale(), glm::vec3(1.0f)));
    EXPECT_NEAR(std::abs(object->GetTransform().localRotation().w), 1.0f, 1e-6f);
    EXPECT_TRUE(Near(object->GetTransform().position(), Bone(avatar, "head").GetTransform().position()));
    Lumek::Texture* picture = MainTexture(*object);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), PngWidth);
    EXPECT_EQ(picture->height(), PngHeight);
    EXPECT_TRUE(IsTrilinearAndClamped(picture)) << "the archive's own sampling does not carry over";
    EXPECT_EQ(References("hat_mesh"), 1);
    EXPECT_EQ(ObjectsNamed("hat_mesh"), 1);
    EXPECT_TRUE(Logged("  > AttachComponentOnBone: hat_mesh on head"));
    EXPECT_TRUE(Logged(" >> Component attached: " + hat->ToString()));
    EXPECT_TRUE(Logged("UpdateMeshTexture: hat_mesh with 4x2"));
    EXPECT_EQ(avatar.CurrentAccessoryIds(), std::vector<std::string>{"hat"});
}

// The mesh brings its own nodes called hips and spine, yet after attaching the renderer must point
// at the avatar's bones of those names.
TEST_F(AvatarAttachmentTest, SkinAttachmentRebindsBonesByName) {
    WriteAccessory(MeshSpec{.id = "shirt", .type = 20, .attach = "skin", .shape = MeshSpec::Shape::Skinned});
    Avatar& avatar = MakeAvatar();
    avatar.SetAccessory("shirt");

    SceneObject* object = ChildNamed(avatar.GetSceneObject(), "shirt_mesh");
    ASSERT_TRUE(object);
    // Skin objects hang under the avatar itself instead of a bone, and stand 10 units along z.
    EXPECT_TRUE(Near(object->GetTransform().position(), {0.0f, 0.0f, 10.0f}));
    auto* renderer = object->GetComponentInChildren<Lumek::SkinnedMeshRenderer>();
    ASSERT_TRUE(renderer);
    // Three joints, in the fixture's order hips, spine, x. A joint without a counterpart keeps its
    // slot as an empty reference, so the other indices still fit.
    ASSERT_EQ(renderer->bones.size(), 3u);
    EXPECT_EQ(renderer->bones[0].Get(), &Bone(avatar, "hips"));
    EXPECT_EQ(renderer->bones[1].Get(), &Bone(avatar, "spine"));
    EXPECT_FALSE(renderer->bones[2]);  // the skeleton has no bone "x"
    EXPECT_TRUE(Logged("  > AttachComponentOnSkin: shirt_mesh"));
    EXPECT_EQ(avatar.CurrentAccessoryIds(), std::vector<std::string>{"shirt"});
}

// An unknown bone is not a failure: no exception and no error line. The texture step still runs,
// then the object is destroyed, its reference returned and the accessory left out of the worn
// list.
TEST_F(AvatarAttachmentTest, ObjectWithoutItsBoneIsDestroyedAfterItsPictureStep) {
    WriteAccessory(MeshSpec{.id = "cape", .type = 20, .attach = "tail"});
    Avatar& avatar = MakeAvatar();
    avatar.SetAccessory("cape");

    EXPECT_TRUE(Logged("UpdateMeshTexture: cape_mesh with 4x2"));
    EXPECT_EQ(ObjectsNamed("cape_mesh"), 0);
    EXPECT_EQ(References("cape_mesh"), 0);
    EXPECT_TRUE(avatar.CurrentAccessoryIds().empty());
    EXPECT_TRUE(Lines(LogType::Error).empty());
}

TEST_F(AvatarAttachmentTest, MissingPngFallsBackToJpgWithAWarning) {
    WriteAccessory(MeshSpec{.id = "star", .type = 30, .picture = MeshSpec::Picture::JpgOnly});
    Avatar& avatar = MakeAvatar();
    avatar.SetAccessory("star");

    // One warning, carrying the message of the failed PNG load; the exception itself does not
    // reach the caller.
    EXPECT_EQ(Lines(LogType::Warning), std::vector<std::string>{
                                           "Failed loading texture with star.png. try to load star.jpg instead.\n"
                                           "exception: target file " + directory + "/star.png doesn't exist."});
    Lumek::Texture* picture = MainTexture(*ChildNamed(Bone(avatar, "head"), "star_mesh"));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), JpgWidth);
    EXPECT_EQ(picture->height(), JpgHeight);
}

// With neither picture present the error names the JPG, the last one tried. The mesh is already on
// the bone by then and keeps its reference, although the worn list does not know it.
TEST_F(AvatarAttachmentTest, MissingPicturesFailAfterTheObjectIsAttached) {
    WriteAccessory(MeshSpec{.id = "bare", .type = 10, .picture = MeshSpec::Picture::None});
    Avatar& avatar = MakeAvatar();
    EXPECT_EQ(FailureOf([&] { avatar.SetAccessory("bare"); }),
              "target file " + directory + "/bare.jpg doesn't exist.");
    EXPECT_TRUE(ChildNamed(Bone(avatar, "head"), "bare_mesh"));
    EXPECT_EQ(References("bare_mesh"), 1);
    // The failure came before the worn accessories were refreshed.
    EXPECT_TRUE(avatar.CurrentAccessoryIds().empty());
}

// Both accessories carry the same pin. The second pin logs an error but is still attached, giving
// 2 objects and 2 references; taking off specs removes both pins, although cap stays worn.
TEST_F(AvatarAttachmentTest, SharedObjectIsRecordedTwiceAndDetachedWithBothReferences) {
    const MeshSpec shared{.id = "pin", .type = 10};
    WriteAccessory(AccessorySpec{MeshSpec{.id = "cap", .type = 10}, {shared}});
    WriteAccessory(AccessorySpec{MeshSpec{.id = "specs", .type = 30}, {shared}});
    Avatar& avatar = MakeAvatar();
    avatar.SetAccessory("cap");
    avatar.SetAccessory("specs");

    EXPECT_EQ(Lines(LogType::Error),
              std::vector<std::string>{
                  " >> AttachComponent: id: pin, attach: head, type: 10, mesh: pin_mesh >> contained!!"});
    EXPECT_EQ(ObjectsNamed("pin_mesh"), 2);
    EXPECT_EQ(References("pin_mesh"), 2);

    avatar.UnsetAccessory("specs");
    EXPECT_EQ(ObjectsNamed("pin_mesh"), 0);
    EXPECT_EQ(References("pin_mesh"), 0);
    EXPECT_EQ(References("specs_mesh"), 0);
    EXPECT_EQ(References("cap_mesh"), 1);
    EXPECT_EQ(avatar.CurrentAccessoryIds(), std::vector<std::string>{"cap"});
}

// The suit's two objects go first, in document order, and the suit's own mesh last.
TEST_F(AvatarAttachmentTest, DetachTakesTheObjectsOffBeforeTheAccessory) {
    WriteAccessory(AccessorySpec{MeshSpec{.id = "suit", .type = 21, .attach = "skin", .shape = Skinned},
                                 {MeshSpec{.id = "pack", .type = 21, .attach = "spine"},
                                  MeshSpec{.id = "belt", .type = 21, .attach = "hips"}}});
    Avatar& avatar = MakeAvatar();
    avatar.SetAccessory("suit");
    // Drops the lines logged while attaching, so that the list below holds the detaching alone.
    capture->Clear();
    avatar.UnsetAccessory("suit");

    std::vector<std::string> detaching;
    // Cutting at the first comma shortens a description to its id; a line without a comma stays
    // whole, since find then returns npos.
    for (const std::string& line : Lines())
        if (line.starts_with("DetachComponent: ") || line.starts_with(" >> Component detached") ||
            line.starts_with(" ... detach"))
            detaching.push_back(line.substr(0, line.find(',')));
    EXPECT_EQ(detaching, (std::vector<std::string>{"DetachComponent: id: suit", " ... detach 2 children in id: suit",
                                                   "DetachComponent: id: pack",
                                                   " >> Component detached: (count: 1\n  - pack_mesh)",
                                                   "DetachComponent: id: belt",
                                                   " >> Component detached: (count: 1\n  - belt_mesh)",
                                                   " >> Component detached: (count: 1\n  - suit_mesh)"}));
    for (const char* mesh : {"suit_mesh", "pack_mesh", "belt_mesh"}) {
        EXPECT_EQ(References(mesh), 0) << mesh;
        EXPECT_EQ(ObjectsNamed(mesh), 0) << mesh;
    }
}

TEST_F(AvatarAttachmentTest, DestroyingTheAvatarGivesBackEveryReference) {
    WriteAccessory(MeshSpec{.id = "hair", .type = 10});
    WriteAccessory(AccessorySpec{MeshSpec{.id = "shirt", .type = 20, .attach = "skin", .shape = Skinned},
                                 {MeshSpec{.id = "pack", .type = 20, .attach = "spine"}}});
    WriteProp("balloon");
    WriteAnimation("jump", {{"balloon", "hand"}});
    Avatar& avatar = MakeAvatar();
    avatar.SetAccessory("hair");
    avatar.SetAccessory("shirt");
    avatar.SetAnimation("jump");
    const std::vector<std::string> archives{"hair_mesh", "shirt_mesh", "pack_mesh", "balloon", "jump"};
    for (const auto& archive : archives) EXPECT_EQ(References(archive), 1) << archive;

    // The immediate form matters: the counts are read on the next lines with no frame in between.
    Lumek::EngineObject::DestroyImmediate(avatar.GetSceneObject().SharedFromThis());
    for (const auto& archive : archives) {
        EXPECT_EQ(References(archive), 0) << archive;
        EXPECT_EQ(ObjectsNamed(archive), 0) << archive;
    }
    EXPECT_TRUE(Logged("UnloadAnimationClip: jump"));
}

}  // namespace
}  // namespace LumekAvatar::Testing
