/*
 * Checks how an avatar's skin palette entry and face picture reach its materials. The tests build
 * avatars through the fixture, call SetSkinAttributes, SetAccessory or SetFaceTexture, and read
 * the material back from the renderer of a named object. Skin colours are expected on materials
 * with the skin shader, separately for each avatar, while the face goes on one material that
 * avatars share. Failed calls must leave the earlier skin or face in place.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Model/Resource/SkinAttributes.h"
#include "avatar/AvatarFixture.h"
#include "engine/core/Exceptions.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture.h"

namespace LumekAvatar::Testing {
namespace {

using Lumek::SceneObject;
using Model::Resource::SkinAttributes;

// Both lookups throw instead of returning null, so a missing object or material ends the test with
// its name.
class AvatarSkinTest : public AvatarFixture {
protected:
    // What drawing uses for that object: its own material once it has one.
    static Lumek::Material& MaterialOf(SceneObject& object) {
        auto* renderer = object.GetComponent<Lumek::Renderer>();
        if (!renderer || !renderer->sharedMaterial()) throw std::runtime_error(object.Name() + " has no material");
        return *renderer->sharedMaterial();
    }
    static Lumek::Material& MaterialOf(Avatar& avatar, const std::string& name) {
        Lumek::Transform* found = avatar.GetTransform().FindDescendant(name);
        if (!found) throw std::runtime_error("the avatar has no object " + name);
        return MaterialOf(found->GetSceneObject());
    }
};

// Compares with the palette's own entry, so it shows which entry was applied, not that its values
// are right.
void ExpectSkin(Lumek::Material& material, const SkinAttributes& skin) {
    EXPECT_EQ(material.GetColor("_SkinColor"), skin.SkinColor());
    EXPECT_EQ(material.GetColor("_ShadowColor"), skin.ShadowColor());
    EXPECT_EQ(material.GetColor("_LightColor"), skin.LightColor());
}

TEST_F(AvatarSkinTest, PaletteColoursGoOnSkinShaderMaterialsOnly) {
    Avatar& avatar = MakeAvatar();
    avatar.SetSkinAttributes("12");
    Lumek::Material& body = MaterialOf(avatar, "body");
    // Entry 12 is also pinned to literal channel values, since ExpectSkin alone would follow a
    // change in the palette.
    EXPECT_EQ(body.GetColor("_SkinColor"), glm::vec4(153 / 255.0f, 130 / 255.0f, 110 / 255.0f, 1.0f));
    ExpectSkin(body, *SkinAttributes::Find("12"));
    for (const char* other : {"badge", "m_facial_a"}) {
        EXPECT_FALSE(MaterialOf(avatar, other).HasColor("_SkinColor")) << other;
        EXPECT_FALSE(MaterialOf(avatar, other).HasColor("_ShadowColor")) << other;
    }
    // Each avatar colours its own instances, not the skeleton asset.
    EXPECT_FALSE(MaterialOf(MakeAvatar("other"), "body").HasColor("_SkinColor"));
}

struct SkinCase {
    const char* id;
    const char* failure;  // the failure's type; empty: the entry of that id goes on
};

void PrintTo(const SkinCase& c, std::ostream* out) { *out << '"' << c.id << '"'; }

class SkinIdTest : public AvatarSkinTest, public ::testing::WithParamInterface<SkinCase> {};

// Starts from entry 5 so that a rejected id has a skin to keep. For "21" the caught type is
// IndexOutOfRangeException and entry 5 must still be on the body; for "20" nothing is thrown,
// failure stays empty and entry 20 is expected.
TEST_P(SkinIdTest, ABadIdFailsAndKeepsTheSkin) {
    Avatar& avatar = MakeAvatar();
    avatar.SetSkinAttributes("5");
    std::string failure;
    try {
        avatar.SetSkinAttributes(GetParam().id);
    } catch (const Lumek::Exception& e) {
        failure = e.TypeName();
    }
    EXPECT_EQ(failure, GetParam().failure);
    ExpectSkin(MaterialOf(avatar, "body"), *SkinAttributes::Find(failure.empty() ? GetParam().id : "5"));
}

// Ids 0 and 20 are the ends of the palette, with -1 and 21 just outside. Surrounding blanks and a
// plus sign are accepted, and a number too large for the parser counts as an overflow, not as an
// index out of range.
INSTANTIATE_TEST_SUITE_P(Palette, SkinIdTest,
                         ::testing::Values(SkinCase{"0", ""}, SkinCase{"20", ""}, SkinCase{" +7 ", ""},
                                           SkinCase{"21", "IndexOutOfRangeException"},
                                           SkinCase{"-1", "IndexOutOfRangeException"},
                                           SkinCase{"skin", "FormatException"},
                                           SkinCase{"99999999999", "OverflowException"}));

TEST_F(AvatarSkinTest, EmptyIdChangesNothing) {
    Avatar& avatar = MakeAvatar();
    avatar.SetSkinAttributes("3");
    avatar.SetSkinAttributes("");
    // The typed null selects the overload that takes attributes instead of an id; it must be
    // ignored like the empty id.
    avatar.SetSkinAttributes(std::shared_ptr<SkinAttributes>());
    ExpectSkin(MaterialOf(avatar, "body"), *SkinAttributes::Find("3"));
}

TEST_F(AvatarSkinTest, AccessoriesPutOnLaterTakeTheChosenSkin) {
    WriteAccessory(MeshSpec{.id = "gloves", .type = 20, .attach = "hand", .shader = "Lumek/Unlit-Skin"});
    WriteAccessory(MeshSpec{.id = "cap", .type = 10, .attach = "head"});
    Avatar& avatar = MakeAvatar();
    // The skin is chosen before either accessory is on the avatar, so putting one on must apply
    // the colours. The specs leave mesh empty, hence the names gloves_mesh and cap_mesh.
    avatar.SetSkinAttributes("17");
    avatar.SetAccessory("gloves");
    avatar.SetAccessory("cap");
    ExpectSkin(MaterialOf(avatar, "gloves_mesh"), *SkinAttributes::Find("17"));
    EXPECT_FALSE(MaterialOf(avatar, "cap_mesh").HasColor("_SkinColor"));
}

TEST_F(AvatarSkinTest, FaceGoesOnTheSharedMaterialOfEveryFaceRenderer) {
    WritePicture("faces/smile.png");
    Avatar& avatar = MakeAvatar();
    Avatar& other = MakeAvatar("other");
    Lumek::Material& faceA = MaterialOf(avatar, "m_facial_a");
    ASSERT_EQ(&faceA, &MaterialOf(avatar, "m_facial_b"));  // the skeleton shares one face material
    // Another shader is set first so that the Unlit/Texture check below proves SetFaceTexture
    // switched it.
    faceA.shader = Lumek::Shader::Find("Lumek/Unlit-Skin");

    const std::string path = directory + "/faces/smile.png";
    avatar.SetFaceTexture(path);
    EXPECT_TRUE(Logged("SetFaceTexture: " + path));
    EXPECT_EQ(faceA.shader->Name(), "Unlit/Texture");
    ASSERT_TRUE(faceA.LiveMainTexture());
    EXPECT_EQ(faceA.LiveMainTexture()->width(), PngWidth);
    EXPECT_TRUE(IsTrilinearAndClamped(faceA.LiveMainTexture()));
    // The shared material is the skeleton asset's: every avatar made from it shows the face.
    EXPECT_EQ(&MaterialOf(other, "m_facial_a"), &faceA);
    EXPECT_NE(MaterialOf(avatar, "badge").LiveMainTexture(), faceA.LiveMainTexture());
}

TEST_F(AvatarSkinTest, FacePathIsUsedUnchanged) {
    WritePicture("faces/wink.jpg");
    Avatar& avatar = MakeAvatar();
    Lumek::Material& face = MaterialOf(avatar, "m_facial_a");
    const auto before = face.mainTexture;
    // Relative to the resource directory it would exist; as given it does not.
    EXPECT_EQ(FailureOf([&] { avatar.SetFaceTexture("faces/wink.jpg"); }),
              "target file faces/wink.jpg doesn't exist.");
    EXPECT_THROW(avatar.SetFaceTexture(""), Lumek::FileNotFoundException);
    EXPECT_EQ(face.mainTexture, before);

    avatar.SetFaceTexture(directory + "/faces/wink.jpg");
    ASSERT_TRUE(face.LiveMainTexture());
    // The fixture writes .jpg pictures 5 high and .png pictures 2 high, so the height identifies
    // the loaded picture.
    EXPECT_EQ(face.LiveMainTexture()->height(), JpgHeight);
}

}  // namespace
}  // namespace LumekAvatar::Testing
