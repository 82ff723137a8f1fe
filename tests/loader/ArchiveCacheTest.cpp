#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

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

namespace LumekAvatar {
namespace {

using Lumek::LogType;
using Testing::FailsWith;
using Testing::ModelArchive;
using ByteArray = std::vector<std::uint8_t>;
using Lines = std::vector<std::string>;

class ArchiveCacheTest : public Testing::LoaderFixture {
protected:
    std::string Resolved(const std::string& name) const { return directory + "/" + name + ".assetbundle"; }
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
    ResourceLoader::UnloadSceneObject("hat");
    EXPECT_EQ(Count("hat"), 1);
    EXPECT_EQ(Lines(), (::LumekAvatar::Lines{
                           "Unload SceneObject path=" + path + ", name=hat",
                           "> SceneObject path=" + path + ", name=hat still be occupied by 1 references",
                       }));

    capture->Clear();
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
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0], "Load AssetArchive path=" + Resolved("hat") + ", cached=False");
    EXPECT_EQ(log[3], "Load AssetArchive path=" + Resolved("hat") + ", cached=True");
    EXPECT_EQ(log[4], " >> AssetArchive Loaded path=" + Resolved("hat") + ", count=1");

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

    for (int i = 0; i < 3; ++i) ResourceLoader::UnloadSceneObject("hat");
    ResourceLoader::UnloadSceneObject("./hat");
    EXPECT_EQ(Count("hat"), std::nullopt);
    EXPECT_EQ(Count("./hat"), std::nullopt);
}

TEST_F(ArchiveCacheTest, MissingArchiveLeavesNoEntrySoTheFileIsTriedAgain) {
    EXPECT_TRUE(FailsWith<Lumek::FileNotFoundException>([] { ResourceLoader::LoadSceneObject("hat"); },
                                                        "target file " + Resolved("hat") + " doesn't exist."));
    EXPECT_EQ(Count("hat"), std::nullopt);

    WriteArchive("hat", ModelArchive());
    capture->Clear();
    EXPECT_TRUE(ResourceLoader::LoadSceneObject("hat"));
    EXPECT_EQ(Lines().at(1), "Load AssetArchive path=" + Resolved("hat") + ", cached=False");
    ResourceLoader::UnloadSceneObject("hat");
}

ByteArray RandomBytes(std::size_t count) {
    std::mt19937 random(7);
    ByteArray bytes(count);
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
    return bytes;
}

// The archive with the declared size of its first entry set far beyond
// what the archive could hold.
ByteArray WithHugeDeclaredEntry(ByteArray archive) {
    for (std::size_t at = 0; at + 46 <= archive.size(); ++at) {
        if (archive[at] == 0x50 && archive[at + 1] == 0x4B && archive[at + 2] == 0x01 && archive[at + 3] == 0x02) {
            for (int i = 0; i < 4; ++i) archive[at + 24 + i] = i == 3 ? 0x7F : 0xFF;  // uncompressed size
            return archive;
        }
    }
    throw std::runtime_error("no central directory record");
}

TEST_F(ArchiveCacheTest, BytesThatOpenNoArchiveFailNamingTheFileAndLeaveTheCacheAsItWas) {
    const ByteArray valid = ModelArchive();
    const std::string otherKey = "0ther-key-16-byt";
    struct Case {
        const char* name;
        ByteArray stored;
        std::string key;
    };
    const Case cases[] = {
        {"empty file", {}, ""},
        {"garbage", RandomBytes(300), ""},
        {"truncated to half", ByteArray(valid.begin(), valid.begin() + valid.size() / 2), ""},
        {"truncated by its last byte", ByteArray(valid.begin(), valid.end() - 1), ""},
        {"encrypted under another key", AES::Encrypt(valid, otherKey, Lumek::Crypto::Padding::Zeros),
         "the-right-key-16"},
    };
    WriteArchive("kept", ModelArchive("kept"));
    const auto kept = ResourceLoader::LoadSceneObject("kept");
    for (const auto& c : cases) {
        ResourceLoader::decryptionKey = c.key;
        WriteArchive("bad", c.stored);
        try {
            ResourceLoader::LoadSceneObject("bad");
            ADD_FAILURE() << c.name << " opened";
        } catch (const Lumek::Exception& failure) {
            EXPECT_STREQ(failure.what(), ("Failed loading AssetArchive from " + Resolved("bad")).c_str()) << c.name;
            // The archive's own reason stays attached.
            EXPECT_THROW(std::rethrow_if_nested(failure), Lumek::FormatException) << c.name;
        }
        EXPECT_EQ(Count("bad"), std::nullopt) << c.name;
        EXPECT_EQ(Count("kept"), 1) << c.name;
    }
    ResourceLoader::UnloadSceneObject("kept");
}

TEST_F(ArchiveCacheTest, EntryDeclaredFarLargerThanItsArchiveFailsAfterTheReferenceIsTaken) {
    WriteArchive("hat", WithHugeDeclaredEntry(ModelArchive()));
    try {
        ResourceLoader::LoadSceneObject("hat");
        ADD_FAILURE() << "the damaged entry loaded";
    } catch (const Lumek::FormatException& failure) {
        const std::string message = failure.what();
        EXPECT_NE(message.find(Resolved("hat")), std::string::npos) << message;
        EXPECT_NE(message.find("hat.gltf"), std::string::npos) << message;
    }
    // The archive was handed out before its entry failed: that reference stays.
    EXPECT_EQ(Count("hat"), 1);
    ResourceLoader::UnloadSceneObject("hat");
    EXPECT_EQ(Count("hat"), std::nullopt);
}

TEST_F(ArchiveCacheTest, SceneObjectMissingFromTheArchiveFailsAndKeepsTheReference) {
    WriteArchive("hat", ModelArchive());
    EXPECT_THROW(ResourceLoader::LoadSceneObject("hat.assetbundle", "cap"), Lumek::ArgumentException);
    EXPECT_EQ(Count("hat"), 1);
    ResourceLoader::UnloadSceneObject("hat");
}

TEST_F(ArchiveCacheTest, EncryptedAndPlainArchivesOpenWhileAKeyIsSet) {
    const std::string key = "archive-key-0016";
    ByteArray plain = ModelArchive();
    if (plain.size() % 16 == 0) plain.push_back(0);  // stays a valid archive: trailing bytes are ignored
    WriteArchive("sealed", AES::Encrypt(plain, key, Lumek::Crypto::Padding::Zeros));
    WriteArchive("open", plain);
    ResourceLoader::decryptionKey = key;

    EXPECT_TRUE(ResourceLoader::LoadSceneObject("sealed.assetbundle", "hat"));
    EXPECT_TRUE(Lines(LogType::Error).empty());
    // A plain archive that is no whole number of blocks is used as stored.
    EXPECT_TRUE(ResourceLoader::LoadSceneObject("open.assetbundle", "hat"));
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
    EXPECT_EQ(ResourceLoader::LoadAnimationClip("dance.assetbundle", "jump"), nullptr);
    EXPECT_EQ(Count("dance"), 2);
    ResourceLoader::UnloadSceneObject("dance");
    ResourceLoader::UnloadSceneObject("dance");
    EXPECT_TRUE(clip->IsDestroyed());
}

class DestroySceneObjectTest : public ArchiveCacheTest {
protected:
    // A renderer of kind R on `object` whose shared material shows `texture`.
    template <class R>
    static R& AddRenderer(Lumek::SceneObject& object, std::shared_ptr<Lumek::Texture> texture) {
        auto& renderer = object.AddComponent<R>();
        auto material = std::make_shared<Lumek::Material>();
        material->mainTexture = std::move(texture);
        renderer.SetSharedMaterial(material);
        return renderer;
    }
    static std::shared_ptr<Lumek::SceneObject> Child(const std::shared_ptr<Lumek::SceneObject>& parent,
                                                     const std::string& name) {
        auto child = Lumek::SceneObject::Create(name);
        child->GetTransform().SetParent(&parent->GetTransform(), false);
        return child;
    }
};

TEST_F(DestroySceneObjectTest, AbsentTargetsAreIgnored) {
    EXPECT_NO_THROW(ResourceLoader::DestroySceneObject(nullptr));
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
    AddRenderer<Lumek::MeshRenderer>(*Child(root, "untextured"), nullptr);
    auto hidden = Child(root, "hidden");
    AddRenderer<Lumek::MeshRenderer>(*hidden, hiddenTexture);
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
    const auto archiveTexture = first->GetComponentInChildren<Lumek::MeshRenderer>()->material()->mainTexture;
    ASSERT_TRUE(archiveTexture);
    // The second copy shows a picture of its own, as a mesh picture would be.
    const auto ownTexture = std::make_shared<Lumek::Texture2D>(2, 2);
    second->GetComponentInChildren<Lumek::MeshRenderer>()->material()->mainTexture = ownTexture;

    ResourceLoader::UnloadSceneObject("hat");
    ResourceLoader::DestroySceneObject(first);
    EXPECT_TRUE(first->IsDestroyed());
    EXPECT_FALSE(archiveTexture->IsDestroyed()) << "the archive is still open for the second copy";

    ResourceLoader::UnloadSceneObject("hat");
    ResourceLoader::DestroySceneObject(second);
    EXPECT_TRUE(ownTexture->IsDestroyed());
    EXPECT_TRUE(archiveTexture->IsDestroyed()) << "closed with its archive";
}

}  // namespace
}  // namespace LumekAvatar
