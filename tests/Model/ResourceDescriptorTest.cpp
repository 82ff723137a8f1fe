/*
 * Checks the descriptors of resources, meshes, accessories and animations: when two are equal, how
 * they hash, how they print and how they are read from and written to JSON. Equality and hashing
 * belong together, because records that are equal by id and mesh must also hash alike. The JSON
 * tests then use equality, hashes and text forms to judge what was read. Each test makes its own
 * records, so no order between the tests matters.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Model/Resource/AvatarAccessory.h"
#include "Model/Resource/AvatarAnimation.h"
#include "Model/Resource/AvatarResource.h"
#include "Model/Resource/MeshResource.h"
#include "engine/core/Exceptions.h"
#include "engine/json/JsonRecord.h"

namespace LumekAvatar::Model::Resource {
namespace {

// The outcome can depend on which record is asked. A plain resource looks at the id alone and so
// accepts a mesh resource, while the mesh resource also needs a mesh to compare and refuses the
// plain one.
TEST(ResourceDescriptors, EqualityIsByIdAndMeshAndOneSided) {
    const auto plain = std::make_shared<AvatarResource>("p", "hand_R");
    const auto mesh = std::make_shared<MeshResource>("p", "skin", 10, "m");
    const auto accessory = std::make_shared<AvatarAccessory>("p", "head", 20, "m");
    // Differs from `accessory` in attach, type and objects but shares id "p" and mesh "m", so the
    // two must still be equal.
    const auto withObjects = std::make_shared<AvatarAccessory>(
        "p", "skin", 10, "m",
        std::vector<std::shared_ptr<MeshResource>>{std::make_shared<MeshResource>("q", "skin", 0, "n")});
    const auto otherMesh = std::make_shared<AvatarAccessory>("p", "skin", 10, "m2");
    // Only the case of the id differs from `withObjects`, which isolates the case-sensitive
    // comparison.
    const auto otherId = std::make_shared<AvatarAccessory>("P", "skin", 10, "m");
    const auto absentId = std::make_shared<AvatarResource>(std::nullopt, "x");
    const auto emptyId = std::make_shared<AvatarResource>("", "x");
    const auto otherAbsentId = std::make_shared<AvatarResource>();
    // Carries the same id as `plain`, so only its kind can make the two unequal. The second
    // animation with that id shows that animations do not compare by id even among themselves.
    const auto animation = std::make_shared<AvatarAnimation>("p");
    const auto sameIdAnimation = std::make_shared<AvatarAnimation>("p");
    // Holds bare pointers, so the shared pointers above must live until the loop has finished.
    // Going through Lumek::Object makes the record's own Equals decide, as it would for a caller
    // who knows only the base class.
    struct Case {
        const char* name;
        const Lumek::Object* self;
        const Lumek::Object* other;
        bool equal;
    };
    const Case cases[] = {
        {"a record equals itself", mesh.get(), mesh.get(), true},
        {"nothing equals an absent record", plain.get(), nullptr, false},
        {"a plain resource accepts a mesh resource of its id", plain.get(), mesh.get(), true},
        {"a mesh resource rejects a plain resource of its id", mesh.get(), plain.get(), false},
        {"mesh and accessory with id and mesh equal", mesh.get(), accessory.get(), true},
        {"accessory and mesh with id and mesh equal", accessory.get(), mesh.get(), true},
        {"attach, type and objects take no part", accessory.get(), withObjects.get(), true},
        {"another mesh", withObjects.get(), otherMesh.get(), false},
        {"ids are case-sensitive", accessory.get(), otherId.get(), false},
        {"an absent id is not the empty id", absentId.get(), emptyId.get(), false},
        {"two absent ids are equal", absentId.get(), otherAbsentId.get(), true},
        {"a resource is no animation", plain.get(), animation.get(), false},
        {"animations compare by identity", animation.get(), sameIdAnimation.get(), false},
        {"an animation equals itself", animation.get(), animation.get(), true},
    };
    // Equals is asked in one direction per row. A pair that must hold both ways therefore needs
    // two rows, as mesh and accessory have.
    for (const auto& c : cases) EXPECT_EQ(c.self->Equals(c.other), c.equal) << c.name;
}

TEST(ResourceDescriptors, EqualRecordsHashAlikeAndPlainAndMeshHashApart) {
    // These two differ in attach, type and class but agree in id and mesh, the only fields that
    // equality reads. Their hashes must not take in any of the other fields.
    const AvatarAccessory a("hat", "head", 10, "hat_mesh");
    const MeshResource b("hat", "skin", 30, "hat_mesh");
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
    // A plain resource accepts a mesh record of its id as equal, yet the two hash apart. A hash
    // lookup therefore cannot be relied on to find one kind through the other.
    EXPECT_NE(AvatarResource("hat", "head").GetHashCode(), a.GetHashCode());
    // Absent texts hash as empty ones; the separator keeps id and mesh apart.
    EXPECT_EQ(MeshResource(std::nullopt, "x", 0, std::nullopt).GetHashCode(),
              MeshResource("", "y", 1, "").GetHashCode());
    // Absent and empty ids are unequal but share a hash. That is allowed: equal records must hash
    // alike, while unequal ones may collide.
    EXPECT_EQ(AvatarResource(std::nullopt, "x").GetHashCode(), AvatarResource("", "y").GetHashCode());
    // Joined without a separator, "ab" with "c" and "a" with "bc" would both give "abc".
    EXPECT_NE(MeshResource("ab", "", 0, "c").GetHashCode(), MeshResource("a", "", 0, "bc").GetHashCode());
}

TEST(ResourceDescriptors, TextForms) {
    // An accessory takes mesh resources and an animation takes plain ones, so each needs a list of
    // its own type.
    const std::vector<std::shared_ptr<MeshResource>> objects{
        std::make_shared<MeshResource>("lens", "glasses", 30, "lens_mesh")};
    const std::vector<std::shared_ptr<AvatarResource>> props{std::make_shared<AvatarResource>("flag", "hand_R")};
    // Keeps the finished text instead of the record, so the temporaries in the table may end as
    // soon as their row is built.
    struct Case {
        std::string text;
        std::string expected;
    };
    // Absent texts print as nothing after their label, and a type is printed as stored, even -7.
    // Nested records print in their own form: the accessory's item shows type and mesh, the
    // animation's item only id and attach.
    const Case cases[] = {
        {AvatarResource("flag", "hand_R").ToString(), "id: flag, attach: hand_R"},
        {AvatarResource().ToString(), "id: , attach: "},
        {MeshResource("a", "skin", 10, std::nullopt).ToString(), "id: a, attach: skin, type: 10, mesh: "},
        {MeshResource("a", "skin", -7, "m").ToString(), "id: a, attach: skin, type: -7, mesh: m"},
        {AvatarAccessory("a", "skin", 10, "m").ToString(), "id: a, attach: skin, type: 10, mesh: m, objects: count: 0"},
        {AvatarAccessory("g", "head", 30, "frame", objects).ToString(),
         "id: g, attach: head, type: 30, mesh: frame, objects: count: 1\n  - id: lens, attach: glasses, type: 30, "
         "mesh: lens_mesh"},
        {AvatarAnimation("idle").ToString(), "id: idle, objects: count: 0"},
        {AvatarAnimation("wave", props).ToString(), "id: wave, objects: count: 1\n  - id: flag, attach: hand_R"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
}

// The outer members stand in the reverse of the order in which they are written back, and "note"
// belongs to no field. Reading must go by name and pass over what it does not know.
constexpr const char* AccessoryDocument =
    R"({"objects":[{"id":"lens","attach":"glasses","type":99,"mesh":"lens_mesh"}],)"
    R"("mesh":"frame","type":30,"attach":"head","id":"glasses","note":"ignored"})";

TEST(ResourceDescriptors, AccessoryDocumentReadsObjectsAsMeshResources) {
    // Reads the same text twice to get two separate records with equal content.
    const auto first = Lumek::Json::FromJson<AvatarAccessory>(AccessoryDocument);
    const auto second = Lumek::Json::FromJson<AvatarAccessory>(AccessoryDocument);
    ASSERT_TRUE(first && second);
    // Compares the pointers, which shows that the equality below does not come from both being one
    // object.
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->Equals(second.get()));
    EXPECT_TRUE(second->Equals(first.get()));
    EXPECT_EQ(first->GetHashCode(), second->GetHashCode());
    EXPECT_EQ(first->ToString(),
              "id: glasses, attach: head, type: 30, mesh: frame, objects: count: 1\n"
              "  - id: lens, attach: glasses, type: 99, mesh: lens_mesh");
    ASSERT_EQ(first->objects.size(), 1u);
    EXPECT_EQ(first->objects[0]->type, 99);
    // Attach and type differ from the stored item, 0 against 99 for the type, and equality still
    // holds through id and mesh.
    EXPECT_TRUE(MeshResource("lens", "", 0, "lens_mesh").Equals(first->objects[0].get()));
    // Written back in field order, the inherited fields first.
    EXPECT_EQ(Lumek::Json::ToJson(*first),
              R"({"id":"glasses","attach":"head","type":30,"mesh":"frame",)"
              R"("objects":[{"id":"lens","attach":"glasses","type":99,"mesh":"lens_mesh"}]})");
}

TEST(ResourceDescriptors, AnimationDocumentReadsObjectsAsPlainResources) {
    // The item carries a "mesh" member that a plain resource has no place for. It must be ignored
    // when read and must not reappear in the written document below.
    const auto animation = Lumek::Json::FromJson<AvatarAnimation>(
        R"({"id":"wave","objects":[{"id":"flag","attach":"hand_R","mesh":"not read"}]})");
    ASSERT_TRUE(animation);
    EXPECT_EQ(animation->id, "wave");
    // The clip is not filled from the document and does not appear in the written form either, so
    // after reading it is null.
    EXPECT_EQ(animation->clip, nullptr);
    ASSERT_EQ(animation->objects.size(), 1u);
    // The cast gives null only if the item was not created as a mesh resource, so this checks the
    // kind of the record and not just its printed fields.
    EXPECT_EQ(dynamic_cast<MeshResource*>(animation->objects[0].get()), nullptr);
    EXPECT_EQ(animation->ToString(), "id: wave, objects: count: 1\n  - id: flag, attach: hand_R");
    EXPECT_EQ(Lumek::Json::ToJson(*animation), R"({"id":"wave","objects":[{"id":"flag","attach":"hand_R"}]})");
}

TEST(ResourceDescriptors, MissingMembersStayUnsetAndWrongTypesFail) {
    // Only the id is given, so the other texts must stay absent rather than become empty, the type
    // stays 0 and the list has no items.
    const auto sparse = Lumek::Json::FromJson<AvatarAccessory>(R"({"id":"hat"})");
    ASSERT_TRUE(sparse);
    EXPECT_FALSE(sparse->attach.has_value());
    EXPECT_FALSE(sparse->mesh.has_value());
    EXPECT_EQ(sparse->type, 0);
    EXPECT_TRUE(sparse->objects.empty());
    // Covers a quoted number, a number for a text, an object in place of the list, a fraction
    // inside a nested item, an array at the top and a text that breaks off. A fault in a nested
    // item must fail the whole read.
    const char* malformed[] = {
        R"({"type":"10"})", R"({"id":5})", R"({"objects":{}})", R"({"objects":[{"type":1.5}]})", R"([])", R"({"id":)",
    };
    for (const char* text : malformed)
        EXPECT_THROW(Lumek::Json::FromJson<AvatarAccessory>(text), Lumek::FormatException) << text;
}

TEST(ResourceDescriptors, ConstructorsKeepTheGivenLists) {
    EXPECT_TRUE(AvatarAccessory("a", "skin", 10, "m").objects.empty());
    const auto lens = std::make_shared<MeshResource>("lens", "glasses", 30, "lens_mesh");
    const AvatarAccessory glasses("g", "head", 30, "frame", {lens});
    ASSERT_EQ(glasses.objects.size(), 1u);
    // Compares pointers: the list holds the very record that was passed in, so the accessory
    // shares it with the caller instead of copying it.
    EXPECT_EQ(glasses.objects[0], lens);
    const auto flag = std::make_shared<AvatarResource>("flag", "hand_R");
    const AvatarAnimation wave("wave", {flag});
    ASSERT_EQ(wave.objects.size(), 1u);
    // The same sharing holds for the resources of an animation.
    EXPECT_EQ(wave.objects[0], flag);
    EXPECT_TRUE(AvatarAnimation("idle").objects.empty());
}

}  // namespace
}  // namespace LumekAvatar::Model::Resource
