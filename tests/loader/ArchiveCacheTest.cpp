/*
 * Exercises the reference-counted archive cache of ResourceLoader with zip archives written to a
 * test directory. A test stores bytes from ModelArchive, or a damaged copy, loads them through the
 * loader and compares the reference count and the captured log lines with exact expectations.
 * Loads add a reference under the resolved path and UnloadSceneObject takes one back, so loads and
 * unloads have to match before an entry vanishes and the archive's assets are destroyed. A second
 * fixture builds scene objects by hand to check which textures DestroySceneObject takes along. The
 * cache, the directory and the key are static state of the loader, so they outlive a single call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Model/Resource/AvatarAnimation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/assets/AssetArchive.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Player.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/SceneObject.h"
#include "loader/AES.h"
#include "loader/ArchiveFixture.h"
#include "loader/LoaderFixture.h"
#include "loader/ResourceLoader.h"
#include "support/ZipDamage.h"

namespace LumekAvatar {
namespace {

using Lumek::LogType;
using Testing::FailsWith;
using Testing::ModelArchive;
using Lumek::Testing::WithBadDeflateData;
using Lumek::Testing::WithHugeDeclaredEntry;
using Lumek::Testing::WithWrongChecksum;
using ByteArray = std::vector<std::uint8_t>;
using Lines = std::vector<std::string>;

class ArchiveCacheTest : public Testing::LoaderFixture {
protected:
    // The text the loader is expected to use as cache key and to print in its log lines. With
    // directory /tmp/x and name hat it gives /tmp/x/hat.assetbundle.
    std::string Resolved(const std::string& name) const { return directory + "/" + name + ".assetbundle"; }
    // Asks by the relative name, so the loader has to resolve it against its resource directory
    // first. An empty optional means there is no cache entry, which the tests keep apart from a
    // count of 0.
    std::optional<std::int32_t> Count(const std::string& name) const {
        return ResourceLoader::ReferenceCount(name + ".assetbundle");
    }
    void WriteArchive(const std::string& name, const ByteArray& bytes) { WriteFile(name + ".assetbundle", bytes); }

    Lumek::Player player;
};

TEST_F(ArchiveCacheTest, CopiesShareOneArchiveUntilTheLastReferenceIsGivenBack) {
    WriteArchive("hat", ModelArchive());
    const auto first = ResourceLoader::LoadSceneObject("hat");
    const auto second = ResourceLoader::LoadSceneObject("hat");
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->InScene());
    EXPECT_EQ(first->GetTransform().parent(), nullptr);
    EXPECT_EQ(Count("hat"), 2);
    const std::string path = Resolved("hat");
    // The first load writes four lines and reads the file; the second writes three and reads
    // nothing. The last line says count=1 although the count is 2 by now, because it shows the
    // references held before this load added its own. The alias is spelled ::LumekAvatar::Lines
    // since plain Lines inside a test finds the fixture's method.
    EXPECT_EQ(Lines(), (::LumekAvatar::Lines{
                           "Load SceneObject path=hat.assetbundle, name=hat",
                           "Load AssetArchive path=" + path + ", cached=False",
                           "LoadFileAsBytes: hat.assetbundle, isAbsolutePath: False",
                           "LoadFile: path=hat.assetbundle, type=std::vector<std::uint8_t>, isAbsolutePath=False",
                           "Load SceneObject path=hat.assetbundle, name=hat",
                           "Load AssetArchive path=" + path + ", cached=True",
                           " >> AssetArchive Loaded path=" + path + ", count=1",
                       }));

    capture->Clear();
    // A release names the archive and not a copy, so the loader only counts 2 down to 1 and leaves
    // both copies alone.
    ResourceLoader::UnloadSceneObject("hat");
    EXPECT_EQ(Count("hat"), 1);
    EXPECT_EQ(Lines(), (::LumekAvatar::Lines{
                           "Unload SceneObject path=" + path + ", name=hat",
                           "> SceneObject path=" + path + ", name=hat still be occupied by 1 references",
                       }));

    capture->Clear();
    // The last release removes the entry instead of leaving it at 0, hence the empty optional
    // below.
    ResourceLoader::UnloadSceneObject("hat");
    EXPECT_EQ(Count("hat"), std::nullopt);
    EXPECT_EQ(Lines(), (::LumekAvatar::Lines{
                           "Unload SceneObject path=" + path + ", name=hat",
                           ">>> SceneObject path=" + path + ", name=hat unloaded.",
                       }));
    EXPECT_FALSE(first->IsDestroyed()) << "copies belong to their callers";
}

TEST_F(ArchiveCacheTest, CachedArchiveIsHandedOutAgainAndClosedWithTheLastRelease) {
    WriteArchive("hat", ModelArchive());
    const auto archive = ResourceLoader::LoadAssetArchive("hat.assetbundle");
    const auto again = ResourceLoader::LoadAssetArchive("hat.assetbundle");
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive, again);
    const auto log = Lines();
    // The load that reads the file writes three lines and the cached one two, so the second load
    // starts at index 3. ASSERT ends the test here if the size differs, before the indexing below
    // could run past the end.
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0], "Load AssetArchive path=" + Resolved("hat") + ", cached=False");
    EXPECT_EQ(log[3], "Load AssetArchive path=" + Resolved("hat") + ", cached=True");
    EXPECT_EQ(log[4], " >> AssetArchive Loaded path=" + Resolved("hat") + ", count=1");

    // Fetching an asset straight from the archive adds no reference: the two unloads below still
    // balance the two LoadAssetArchive calls.
    const auto original = archive->LoadAsset<Lumek::SceneObject>("hat");
    ASSERT_TRUE(original);
    ResourceLoader::UnloadSceneObject("hat");
    EXPECT_FALSE(archive->IsDestroyed());
    ResourceLoader::UnloadSceneObject("hat");
    EXPECT_TRUE(archive->IsDestroyed());
    EXPECT_TRUE(original->IsDestroyed()) << "the archive's assets go with it";
    // Past the last reference there is no entry left to release.
    capture->Clear();
    ResourceLoader::UnloadSceneObject("hat");
    EXPECT_EQ(Lines(), ::LumekAvatar::Lines{"Unload SceneObject path=" + Resolved("hat") + ", name=hat"});
}

TEST_F(ArchiveCacheTest, UnloadOfANameNeverLoadedWritesOnlyItsFirstLine) {
    ResourceLoader::UnloadSceneObject("never");
    EXPECT_EQ(Lines(), ::LumekAvatar::Lines{"Unload SceneObject path=" + Resolved("never") + ", name=never"});
}

TEST_F(ArchiveCacheTest, PathsThatResolveToOneTextShareOneEntry) {
    WriteArchive("hat", ModelArchive());
    const auto relative = ResourceLoader::LoadAssetArchive("hat.assetbundle");
    const auto absolute = ResourceLoader::LoadAssetArchive(Resolved("hat"));
    // With a slash already at the end of the directory the loader must not add a second one. A key
    // with two slashes would be an entry of its own, and the count below would stay at 2.
    ResourceLoader::ResourceDirectory = directory + "/";
    const auto trailing = ResourceLoader::LoadAssetArchive("hat.assetbundle");
    EXPECT_EQ(relative, absolute);
    EXPECT_EQ(relative, trailing);
    EXPECT_EQ(ResourceLoader::ReferenceCount(Resolved("hat")), 3);

    // Keys are exact texts: another spelling of the same file is another entry.
    const auto dotted = ResourceLoader::LoadAssetArchive("./hat.assetbundle");
    EXPECT_NE(dotted, relative);
    EXPECT_EQ(Count("./hat"), 1);
    EXPECT_EQ(Count("hat"), 3);

    // Three spellings took three references under one key, so three releases by the short name
    // empty it. The dotted entry has its own count of 1 and needs its own release.
    for (int i = 0; i < 3; ++i) ResourceLoader::UnloadSceneObject("hat");
    ResourceLoader::UnloadSceneObject("./hat");
    EXPECT_EQ(Count("hat"), std::nullopt);
    EXPECT_EQ(Count("./hat"), std::nullopt);
}

TEST_F(ArchiveCacheTest, MissingArchiveLeavesNoEntrySoTheFileIsTriedAgain) {
    EXPECT_TRUE(FailsWith<Lumek::FileNotFoundException>([] { ResourceLoader::LoadSceneObject("hat"); },
                                                        "target file " + Resolved("hat") + " doesn't exist."));
    EXPECT_EQ(Count("hat"), std::nullopt);

    // The same name now has to succeed without a reset in between, which it could not do if the
    // failed attempt had been remembered.
    WriteArchive("hat", ModelArchive());
    capture->Clear();
    EXPECT_TRUE(ResourceLoader::LoadSceneObject("hat"));
    // Index 0 holds the Load SceneObject line, so the archive's line is the second one.
    EXPECT_EQ(Lines().at(1), "Load AssetArchive path=" + Resolved("hat") + ", cached=False");
    ResourceLoader::UnloadSceneObject("hat");
}

// The fixed seed gives the same bytes on each run, as the standard fixes the sequence of mt19937.
// The cast keeps the low 8 bits of each number.
ByteArray RandomBytes(std::size_t count) {
    std::mt19937 random(7);
    ByteArray bytes(count);
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
    return bytes;
}

TEST_F(ArchiveCacheTest, BytesThatOpenNoArchiveFailNamingTheFileAndLeaveTheCacheAsItWas) {
    const ByteArray valid = ModelArchive();
    const std::string otherKey = "0ther-key-16-byt";
    struct Case {
        const char* name;
        ByteArray stored;
        std::string key;
    };
    // A zip keeps its directory and end record at the tail, so losing half the file or just the
    // last byte spoils it. The encrypted case is a whole number of blocks and its key has a valid
    // length, so decryption itself succeeds and yields bytes that are no archive. That makes the
    // archive reader, not the decryption, the one to refuse it.
    const Case cases[] = {
        {"empty file", {}, ""},
        {"garbage", RandomBytes(300), ""},
        {"truncated to half", ByteArray(valid.begin(), valid.begin() + valid.size() / 2), ""},
        {"truncated by its last byte", ByteArray(valid.begin(), valid.end() - 1), ""},
        {"encrypted under another key", AES::Encrypt(valid, otherKey, Lumek::Crypto::Padding::Zeros),
         "the-right-key-16"},
    };
    // A healthy entry held across the loop shows that a failed opening touches no entry but its
    // own. The model is named kept as well, because the one-argument load looks for an object with
    // the archive's name.
    WriteArchive("kept", ModelArchive("kept"));
    const auto kept = ResourceLoader::LoadSceneObject("kept");
    for (const auto& c : cases) {
        ResourceLoader::decryptionKey = c.key;
        WriteArchive("bad", c.stored);
        // Caught by hand because the nested exception is needed too. std::rethrow_if_nested does
        // nothing when no cause is attached, so the EXPECT_THROW below also fails if the archive's
        // reason got lost.
        try {
            ResourceLoader::LoadSceneObject("bad");
            ADD_FAILURE() << c.name << " opened";
        } catch (const Lumek::Exception& failure) {
            EXPECT_STREQ(failure.what(), ("Failed loading AssetArchive from " + Resolved("bad")).c_str()) << c.name;
            // The archive's own reason stays attached.
            EXPECT_THROW(std::rethrow_if_nested(failure), Lumek::FormatException) << c.name;
        }
        // The cases reuse the name bad, so an entry left behind here would answer the next case
        // from the cache instead of from its new file.
        EXPECT_EQ(Count("bad"), std::nullopt) << c.name;
        EXPECT_EQ(Count("kept"), 1) << c.name;
    }
    ResourceLoader::UnloadSceneObject("kept");
}

// Builds an archive whose descriptor, model and clip share the name dance. With withText false it
// is still a proper archive that opens, and only the lookup of the text asset can fail.
ByteArray AnimationArchive(const std::string& descriptor, bool withText = true) {
    std::vector<std::pair<std::string, ByteArray>> entries;
    if (withText) entries.emplace_back("dance.txt", Testing::Bytes(descriptor));
    entries.emplace_back("dance.gltf", Testing::GltfModel("dance", false, "dance"));
    return Testing::Archive(entries);
}

// A load that fails after it took the archive's reference gives it back, so
// an archive that nothing else holds is closed: the repaired file is read
// afresh by the next load, instead of the failure kept with the open archive.
TEST_F(ArchiveCacheTest, ALoadThatFailsAfterTheArchiveOpenedGivesItsReferenceBack) {
    const std::string descriptor = R"({"id":"dance","objects":[]})";
    const auto loadHat = [] { ResourceLoader::LoadSceneObject("hat"); };
    const auto loadDance = [] { Model::Resource::AvatarAnimation::Load("dance"); };
    // Each case pairs a damaged archive with a good one for the same name. In the first three the
    // archive opens and its hat.gltf entry fails when it is read; in the others the object or text
    // asset is absent, fails its checksum or does not parse. So the reference has been taken
    // before the error, unlike in the test of bytes that open no archive.
    const struct {
        const char* name;
        std::string archive;
        ByteArray damaged;
        ByteArray repaired;
        std::function<void()> load;
        const char* message;  // part of the failure's message
    } cases[] = {
        {"declared far larger", "hat", WithHugeDeclaredEntry(ModelArchive()), ModelArchive(), loadHat, "hat.gltf"},
        {"wrong checksum", "hat", WithWrongChecksum(ModelArchive()), ModelArchive(), loadHat, "hat.gltf"},
        {"bad deflate data", "hat", WithBadDeflateData(ModelArchive()), ModelArchive(), loadHat, "hat.gltf"},
        {"no such scene object", "hat", ModelArchive("cap"), ModelArchive(), loadHat, "holds no scene object hat"},
        {"no text asset", "dance", AnimationArchive(descriptor, false), AnimationArchive(descriptor), loadDance,
         "holds no text asset named dance"},
        {"text asset with a wrong checksum", "dance", WithWrongChecksum(AnimationArchive(descriptor)),
         AnimationArchive(descriptor), loadDance, "dance.txt"},
        {"text asset that is no descriptor", "dance", AnimationArchive("{\"id\":"), AnimationArchive(descriptor),
         loadDance, "dance.assetbundle (text asset dance)"},
    };
    for (const auto& c : cases) {
        WriteArchive(c.archive, c.damaged);
        try {
            c.load();
            ADD_FAILURE() << c.name << ": the damaged archive loaded";
        } catch (const Lumek::Exception& failure) {
            EXPECT_NE(std::string(failure.what()).find(c.message), std::string::npos) << c.name << ": " << failure.what();
        }
        // The failed load held the only reference, so giving it back must remove the entry and not
        // merely lower the count.
        EXPECT_EQ(Count(c.archive), std::nullopt) << c.name;

        WriteArchive(c.archive, c.repaired);
        capture->Clear();
        EXPECT_NO_THROW(c.load()) << c.name;
        EXPECT_EQ(Count(c.archive), 1) << c.name;
        const auto lines = Lines();
        // The line is searched for instead of indexed, so the check does not depend on how many
        // lines each of the two load functions writes before it.
        EXPECT_NE(std::find(lines.begin(), lines.end(), "Load AssetArchive path=" + Resolved(c.archive) + ", cached=False"),
                  lines.end())
            << c.name;
        // Cases share the names hat and dance. Without this release the next damaged file would
        // never be read, since the repaired archive would still be served from the cache.
        ResourceLoader::UnloadSceneObject(c.archive);
    }
}

// The reference given back is the failed load's own: other holders keep theirs.
TEST_F(ArchiveCacheTest, AFailedLoadLeavesTheOtherReferencesOfTheArchive) {
    WriteArchive("hat", ModelArchive());
    ASSERT_TRUE(ResourceLoader::LoadSceneObject("hat"));
    // The archive is already open, so this load raises the count from 1 to 2 and then fails on the
    // missing object. It must come back to 1: staying at 2 would keep the archive open for good,
    // and dropping to none would close it under the first holder.
    EXPECT_TRUE(FailsWith<Lumek::ArgumentException>(
        [] { ResourceLoader::LoadSceneObject("hat.assetbundle", "cap"); },
        "The asset archive hat.assetbundle holds no scene object cap"));
    EXPECT_EQ(Count("hat"), 1);
    ResourceLoader::UnloadSceneObject("hat");
    EXPECT_EQ(Count("hat"), std::nullopt);
}

TEST_F(ArchiveCacheTest, EncryptedAndPlainArchivesOpenWhileAKeyIsSet) {
    const std::string key = "archive-key-0016";
    ByteArray plain = ModelArchive();
    // The size must not be a multiple of 16, as whole blocks would be decrypted into other bytes
    // without an error. A plain archive of 1600 bytes becomes 1601 here, one of 1605 stays as it
    // is.
    if (plain.size() % 16 == 0) plain.push_back(0);  // stays a valid archive: trailing bytes are ignored
    WriteArchive("sealed", AES::Encrypt(plain, key, Lumek::Crypto::Padding::Zeros));
    WriteArchive("open", plain);
    ResourceLoader::decryptionKey = key;

    // The object inside is called hat while the file is called sealed, so both names are passed.
    // The zero fill left after decryption counts as trailing bytes too.
    EXPECT_TRUE(ResourceLoader::LoadSceneObject("sealed.assetbundle", "hat"));
    EXPECT_TRUE(Lines(LogType::Error).empty());
    // A plain archive that is no whole number of blocks is used as stored.
    EXPECT_TRUE(ResourceLoader::LoadSceneObject("open.assetbundle", "hat"));
    // The single error line belongs to the plain archive; the sealed one was checked to leave
    // none. rfind with position 0 is a prefix test.
    ASSERT_EQ(Lines(LogType::Error).size(), 1u);
    EXPECT_EQ(Lines(LogType::Error)[0].rfind("Failed decrypting: ", 0), 0u);
    ResourceLoader::UnloadSceneObject("sealed");
    ResourceLoader::UnloadSceneObject("open");
}

TEST_F(ArchiveCacheTest, AnimationClipComesThroughTheCache) {
    WriteArchive("dance", ModelArchive("dance", false, "wave"));
    const auto clip = ResourceLoader::LoadAnimationClip("dance.assetbundle", "wave");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Name(), "wave");
    EXPECT_EQ(Lines().at(0), "Load AnimationClip: path=dance.assetbundle, name=wave");
    // An absent clip gives null instead of an exception, and the reference taken for the lookup is
    // kept. That is why the count below is 2 and two releases are needed, in contrast to a scene
    // object that is not found.
    EXPECT_EQ(ResourceLoader::LoadAnimationClip("dance.assetbundle", "jump"), nullptr);
    EXPECT_EQ(Count("dance"), 2);
    ResourceLoader::UnloadSceneObject("dance");
    ResourceLoader::UnloadSceneObject("dance");
    EXPECT_TRUE(clip->IsDestroyed());
}

// Adds helpers that build small object trees in memory, so a test can keep a pointer to each
// texture and ask afterwards whether it was destroyed.
class DestroySceneObjectTest : public ArchiveCacheTest {
protected:
    // A renderer of kind R on `object` whose shared material shows `texture`.
    template <class R>
    static R& AddRenderer(Lumek::SceneObject& object, std::shared_ptr<Lumek::Texture> texture) {
        // Each call makes a material of its own, so no two renderers share one and the fate of a
        // texture can be traced to its renderer. A null texture is allowed and stands for an
        // untextured renderer.
        auto& renderer = object.AddComponent<R>();
        auto material = std::make_shared<Lumek::Material>();
        material->mainTexture = std::move(texture);
        renderer.SetSharedMaterial(material);
        return renderer;
    }
    static std::shared_ptr<Lumek::SceneObject> Child(const std::shared_ptr<Lumek::SceneObject>& parent,
                                                     const std::string& name) {
        // Some callers drop the returned pointer within the same statement, so they rely on the
        // child staying in the tree without it.
        auto child = Lumek::SceneObject::Create(name);
        child->GetTransform().SetParent(&parent->GetTransform(), false);
        return child;
    }
};

TEST_F(DestroySceneObjectTest, AbsentTargetsAreIgnored) {
    EXPECT_NO_THROW(ResourceLoader::DestroySceneObject(nullptr));
    // The pointer stays non-null after the object is destroyed, so this case needs a check of the
    // destroyed state and not just of null.
    auto gone = Lumek::SceneObject::Create("gone");
    Lumek::EngineObject::DestroyImmediate(gone);
    EXPECT_NO_THROW(ResourceLoader::DestroySceneObject(gone));
}

TEST_F(DestroySceneObjectTest, DestroysTheObjectAndTheMainTexturesOfActiveRenderers) {
    auto root = Lumek::SceneObject::Create("root");
    const auto rootTexture = std::make_shared<Lumek::Texture2D>(2, 2);
    const auto skinTexture = std::make_shared<Lumek::Texture2D>(2, 2);
    const auto hiddenTexture = std::make_shared<Lumek::Texture2D>(2, 2);
    AddRenderer<Lumek::MeshRenderer>(*root, rootTexture);
    AddRenderer<Lumek::SkinnedMeshRenderer>(*Child(root, "skinned"), skinTexture);
    // A renderer without a main texture must be passed over while its siblings are still handled.
    AddRenderer<Lumek::MeshRenderer>(*Child(root, "untextured"), nullptr);
    auto hidden = Child(root, "hidden");
    AddRenderer<Lumek::MeshRenderer>(*hidden, hiddenTexture);
    // Only the texture depends on being active: the hidden object goes with its parent, but its
    // texture survives.
    hidden->SetActive(false);

    ResourceLoader::DestroySceneObject(root);
    EXPECT_TRUE(root->IsDestroyed());
    EXPECT_TRUE(hidden->IsDestroyed()) << "the object goes with all its children";
    EXPECT_TRUE(rootTexture->IsDestroyed());
    EXPECT_TRUE(skinTexture->IsDestroyed());
    EXPECT_FALSE(hiddenTexture->IsDestroyed()) << "inactive renderers are left alone";
}

TEST_F(DestroySceneObjectTest, ObjectWithoutTexturesIsDestroyedAtOnce) {
    auto root = Lumek::SceneObject::Create("plain");
    AddRenderer<Lumek::MeshRenderer>(*root, nullptr);
    ResourceLoader::DestroySceneObject(root);
    EXPECT_TRUE(root->IsDestroyed()) << "immediately, not at the end of the frame";
}

TEST_F(DestroySceneObjectTest, ArchiveTexturesStayWithTheArchive) {
    WriteArchive("hat", ModelArchive("hat", true));
    const auto first = ResourceLoader::LoadSceneObject("hat");
    const auto second = ResourceLoader::LoadSceneObject("hat");
    // Kept before the copies are changed or destroyed, so that the archive's own texture can be
    // followed to the end.
    const auto archiveTexture = first->GetComponentInChildren<Lumek::MeshRenderer>()->material()->mainTexture;
    ASSERT_TRUE(archiveTexture);
    // The second copy shows a picture of its own, as a mesh picture would be.
    const auto ownTexture = std::make_shared<Lumek::Texture2D>(2, 2);
    second->GetComponentInChildren<Lumek::MeshRenderer>()->material()->mainTexture = ownTexture;

    // Leaves one reference. The first copy has an active renderer showing the archive's texture,
    // so DestroySceneObject must recognise the texture as the archive's and spare it, or the
    // second holder would lose it.
    ResourceLoader::UnloadSceneObject("hat");
    ResourceLoader::DestroySceneObject(first);
    EXPECT_TRUE(first->IsDestroyed());
    EXPECT_FALSE(archiveTexture->IsDestroyed()) << "the archive is still open for the second copy";

    // The last release closes the archive and with it the archive's texture. The second copy's own
    // texture belongs to no archive, so it must go with DestroySceneObject.
    ResourceLoader::UnloadSceneObject("hat");
    ResourceLoader::DestroySceneObject(second);
    EXPECT_TRUE(ownTexture->IsDestroyed());
    EXPECT_TRUE(archiveTexture->IsDestroyed()) << "closed with its archive";
}

}  // namespace
}  // namespace LumekAvatar
