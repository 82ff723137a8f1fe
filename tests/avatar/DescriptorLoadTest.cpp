/*
 * Checks that accessory and animation descriptors load from the resource directory and that bad
 * ones fail with a message naming their source. Accessories come from a JSON document, plain or
 * encrypted, while animations come from an archive holding a document and perhaps a clip. The
 * tests write their input through the fixture, call Load with the bare id and examine the result
 * or the failure text. Archive references are counted too, because a successful load keeps one and
 * a failed load must give its own back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/ArchiveBuilder.h"
#include "Model/Resource/AvatarAccessory.h"
#include "Model/Resource/AvatarAnimation.h"
#include "avatar/AvatarFixture.h"
#include "engine/anim/AnimationClip.h"
#include "engine/core/Exceptions.h"
#include "engine/crypto/AesEcb.h"
#include "loader/ResourceLoader.h"

namespace LumekAvatar::Testing {
namespace {

using Model::Resource::AvatarAccessory;
using Model::Resource::AvatarAnimation;
using Model::Resource::MeshResource;

class DescriptorLoadTest : public AvatarFixture {};

struct MalformedCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    std::string document;
    std::string message;  // after "bad.json: "; a trailing '*' matches any rest
};

void PrintTo(const MalformedCase& c, std::ostream* out) { *out << c.name; }

class MalformedAccessoryTest : public AvatarFixture, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedAccessoryTest, IsRejectedWithAMessageNamingTheFile) {
    WriteText("bad.json", GetParam().document);
    std::string message;
    try {
        AvatarAccessory::Load("bad");
        // FAIL leaves the test at once. An exception of another type is not caught below, so it
        // fails the test as well.
        FAIL() << "the descriptor was accepted";
    } catch (const Lumek::FormatException& failure) {
        message = failure.what();
    }
    const std::string expected = "bad.json: " + GetParam().message;
    // Only the start of the parser's own message is fixed: "JSON parse error*" is compared as the
    // prefix "bad.json: JSON parse error".
    if (expected.ends_with('*')) {
        EXPECT_TRUE(message.starts_with(expected.substr(0, expected.size() - 1))) << message;
    } else {
        EXPECT_EQ(message, expected);
    }
}

// A valid member appended to the cases about other members, so that their documents hold just one
// fault.
const std::string Objects = R"("objects": [])";

// 4294967306 is 2^32 + 10, so cutting it to 32 bits would give the ordinary type 10; it must be
// rejected instead. In ObjectWithoutMesh the second entry is at fault, and counting from zero
// makes its path objects[1].mesh. A null member is reported as missing, the same as an absent one.
INSTANTIATE_TEST_SUITE_P(
    Descriptors, MalformedAccessoryTest,
    ::testing::Values(
        MalformedCase{"MissingType", R"({"id": "a", "attach": "head", "mesh": "m", )" + Objects + "}",
                      "JSON member 'type' is missing"},
        MalformedCase{"TypeAsText", R"({"id": "a", "attach": "head", "type": "10", "mesh": "m", )" + Objects + "}",
                      "JSON member 'type' must be a whole number"},
        MalformedCase{"TypeWithFraction", R"({"id": "a", "attach": "head", "type": 1.5, "mesh": "m", )" + Objects + "}",
                      "JSON member 'type' must be a whole number"},
        MalformedCase{"TypePast32Bits",
                      R"({"id": "a", "attach": "head", "type": 4294967306, "mesh": "m", )" + Objects + "}",
                      "JSON member 'type' must be a 32-bit whole number"},
        MalformedCase{"NullMesh", R"({"id": "a", "attach": "head", "type": 10, "mesh": null, )" + Objects + "}",
                      "JSON member 'mesh' is missing"},
        MalformedCase{"AttachAsNumber", R"({"id": "a", "attach": 3, "type": 10, "mesh": "m", )" + Objects + "}",
                      "JSON member 'attach' must be a string"},
        MalformedCase{"MissingObjects", R"({"id": "a", "attach": "head", "type": 10, "mesh": "m"})",
                      "JSON member 'objects' is missing"},
        MalformedCase{"ObjectsAsObject", R"({"id": "a", "attach": "head", "type": 10, "mesh": "m", "objects": {}})",
                      "JSON member 'objects' must be an array"},
        MalformedCase{"ObjectWithoutMesh",
                      R"({"id": "a", "attach": "head", "type": 10, "mesh": "m",
                          "objects": [{"id": "o", "attach": "head", "type": 10, "mesh": "n"},
                                      {"id": "p", "attach": "head", "type": 10}]})",
                      "JSON member 'objects[1].mesh' is missing"},
        MalformedCase{"ObjectAsText", R"({"id": "a", "attach": "head", "type": 10, "mesh": "m", "objects": ["o"]})",
                      "JSON member 'objects[]' must be an object"},
        MalformedCase{"ArrayDocument", "[]", "the document must be a JSON object"},
        MalformedCase{"CutDocument", R"({"id": "a", "attach")", "JSON parse error*"},
        MalformedCase{"EmptyFile", "", "JSON parse error*"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DescriptorLoadTest, AccessoryReadsEveryMemberAndItsObjectsAsMeshResources) {
    // The members are shuffled and one is unknown, so the loader must go by name and ignore
    // extras.
    WriteText("hat.json", R"({"objects": [{"id": "feather", "attach": "head", "type": 30, "mesh": "plume"}],
                              "mesh": "hat_mesh", "type": 11, "attach": "head", "id": "hat_red", "extra": 1})");
    const auto hat = AvatarAccessory::Load("hat");
    EXPECT_EQ(hat->id, "hat_red");  // the document's id, not the file's
    EXPECT_EQ(hat->attach, "head");
    EXPECT_EQ(hat->type, 11);
    EXPECT_EQ(hat->mesh, "hat_mesh");
    ASSERT_EQ(hat->objects.size(), 1u);
    const MeshResource& feather = *hat->objects[0];
    // Applied to an object, typeid gives the runtime type, so this demands a plain MeshResource
    // and no subclass.
    EXPECT_EQ(typeid(feather), typeid(MeshResource));
    EXPECT_EQ(feather.ToString(), "id: feather, attach: head, type: 30, mesh: plume");
}

TEST_F(DescriptorLoadTest, EncryptedAccessoryWithItsZeroFillLoads) {
    const std::string key = "0123456789abcdef";
    const std::string text = R"({"id": "a", "attach": "skin", "type": 20, "mesh": "m", "objects": []})";
    const std::vector<std::uint8_t> plain(text.begin(), text.end());
    const std::vector<std::uint8_t> keyBytes(key.begin(), key.end());
    // The text is 69 bytes, so zero padding fills it to five 16-byte blocks, or 80 bytes, and 11
    // NUL bytes follow the closing brace after decryption. The loader must accept them after the
    // document.
    WriteFile("a.json", Lumek::Crypto::AesEcbEncrypt(plain, keyBytes, Lumek::Crypto::Padding::Zeros));
    ResourceLoader::decryptionKey = key;
    const auto accessory = AvatarAccessory::Load("a");
    // The key is static and would outlive this test's load, so it is cleared before the result is
    // checked.
    ResourceLoader::decryptionKey = std::nullopt;
    EXPECT_EQ(accessory->ToString(), "id: a, attach: skin, type: 20, mesh: m, objects: count: 0");
}

TEST_F(DescriptorLoadTest, MissingFilesFailWithTheResolvedPath) {
    EXPECT_EQ(FailureOf([] { AvatarAccessory::Load("nothing"); }),
              "target file " + directory + "/nothing.json doesn't exist.");
    EXPECT_EQ(FailureOf([] { AvatarAnimation::Load("nothing"); }),
              "target file " + directory + "/nothing.assetbundle doesn't exist.");
    EXPECT_THROW(AvatarAccessory::Load("nothing"), Lumek::FileNotFoundException);
    EXPECT_EQ(References("nothing"), 0);
}

TEST_F(DescriptorLoadTest, AnimationTakesOneArchiveReferencePerLoad) {
    WriteAnimation("jump", {{"balloon", "hand"}, {"rope", "skin"}});
    // Two loads build two descriptors but share the open archive: its count rises to 2 while both
    // point to the same clip.
    const auto first = AvatarAnimation::Load("jump");
    const auto second = AvatarAnimation::Load("jump");
    EXPECT_NE(first, second);
    EXPECT_EQ(References("jump"), 2);
    EXPECT_EQ(first->ToString(),
              "id: jump, objects: count: 2\n  - id: balloon, attach: hand\n  - id: rope, attach: skin");
    ASSERT_TRUE(first->clip);
    EXPECT_EQ(first->clip->Name(), "jump");
    EXPECT_FLOAT_EQ(first->clip->length, 1.0f);
    EXPECT_EQ(first->clip, second->clip);  // one archive, parsed once
    EXPECT_EQ(typeid(*first->objects[0]), typeid(Model::Resource::AvatarResource));
}

TEST_F(DescriptorLoadTest, AnimationWithoutClipHasNone) {
    WriteAnimation("still", {}, /*withClip=*/false);
    EXPECT_FALSE(AvatarAnimation::Load("still")->clip);
}

TEST_F(DescriptorLoadTest, AnimationArchiveFailuresNameTheArchive) {
    // The archive opens, so a reference is taken, but its text asset is called other.txt while
    // Load looks for one with the archive's name.
    WriteFile("empty.assetbundle", Lumek::Content::ArchiveBuilder().AddText("other.txt", "{}").Finish());
    EXPECT_EQ(FailureOf([] { AvatarAnimation::Load("empty"); }), "empty.assetbundle holds no text asset named empty");
    // The reference the failed load took is given back: the archive is closed.
    EXPECT_EQ(References("empty"), 0);

    // Here the asset is found and the failure comes later, from reading the document, so giving
    // the reference back must cover that step as well.
    WriteFile("odd.assetbundle", Lumek::Content::ArchiveBuilder().AddText("odd.txt", R"({"id": "odd"})").Finish());
    EXPECT_EQ(FailureOf([] { AvatarAnimation::Load("odd"); }),
              "odd.assetbundle (text asset odd): JSON member 'objects' is missing");
    EXPECT_EQ(References("odd"), 0);
}

}  // namespace
}  // namespace LumekAvatar::Testing
