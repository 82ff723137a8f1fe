/*
 * Builds small zip archives in memory, opens them as asset archives and checks what loading by
 * type and name gives back. The models come from an import fixture and the pictures are generated
 * PNGs, so a test knows the names, sizes and clips to expect. The tests follow an archive's life:
 * finding assets, getting the same object on repeated loads, copying the template into the scene,
 * and unloading with or without the loaded objects. The last two feed in damaged archives and
 * entries, where a failure must be an exception that names the archive.
 */
#include <gtest/gtest.h>

#include <random>

#include "ImportFixture.h"
#include "engine/anim/Animation.h"
#include "engine/assets/AssetArchive.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Player.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"

namespace Lumek {
namespace {

using Testing::ImportFixture;
using Testing::ZipOf;
using Bytes = std::vector<std::uint8_t>;

Bytes TextBytes(const std::string& text) { return {text.begin(), text.end()}; }

// A model with a textured quad on "hat" and a clip "spin" that turns it.
Bytes HatGlb() {
    ImportFixture fixture;
    const int material = fixture.AddMaterial("felt", "", glm::vec4(1), fixture.AddTexture(Testing::SolidPng(2, 2, {9, 9, 9, 255}), "image/png"));
    const int hat = fixture.AddNode("hat");
    fixture.MarkAnimationPlayer(hat);
    fixture.SetMesh(hat, fixture.AddQuadMesh({material}, true));
    // Two keys, at 0 and 1 s: the scale of "hat" grows from 1 to 3 on each axis.
    fixture.AddChannels("spin", {{hat, "scale", "LINEAR", {0, 1}, {1, 1, 1, 3, 3, 3}}});
    return fixture.Glb();
}

// A model holding only a clip "wave" for a node "arm".
Bytes MovesGlb() {
    ImportFixture fixture;
    const int arm = fixture.AddNode("arm");
    fixture.AddChannels("wave", {{arm, "translation", "STEP", {0, 1}, {0, 0, 0, 1, 0, 0}}});
    return fixture.Glb();
}

std::shared_ptr<AssetArchive> Open(const std::vector<std::pair<std::string, Bytes>>& entries,
                                   const std::string& name = "test.assetbundle") {
    // GetAllAssetNames gives the entries back in the order passed here, so the order of a test's
    // list matters.
    return AssetArchive::LoadFromMemory(ZipOf(entries), name);
}

template <class F>
std::string FailureOf(F&& run) {
    // Other exception types are not caught and fail the test. The fallback text holds no archive
    // or entry name, so a run that throws nothing fails the caller's search for them.
    try {
        run();
    } catch (const FormatException& failure) {
        return failure.what();
    }
    return "no FormatException";
}

TEST(AssetArchive, FindsEachKindByNameAndNothingElse) {
    // The name "hat" stands for a model and a text here, and "notes" for two texts: the requested
    // type picks the kind of entry, then the extension decides between the texts.
    auto archive = Open({{"hat.glb", HatGlb()},
                         {"hat.txt", TextBytes("{\"id\":\"hat\"}")},
                         {"notes.json", TextBytes("[1]")},
                         {"notes.txt", TextBytes("plain")},
                         {"faces/smile.png", Testing::SolidPng(3, 5, {1, 2, 3, 255})},
                         {"readme.md", TextBytes("not an asset")},
                         {"moves.glb", MovesGlb()}});
    // Names come with their extensions and in archive order; readme.md is left out because it is
    // no asset of a known kind.
    EXPECT_EQ(archive->GetAllAssetNames(),
              (std::vector<std::string>{"hat.glb", "hat.txt", "notes.json", "notes.txt", "faces/smile.png", "moves.glb"}));

    auto hat = archive->LoadAsset<SceneObject>("hat");
    ASSERT_NE(hat, nullptr);
    EXPECT_EQ(hat->Name(), "hat");
    EXPECT_FALSE(hat->InScene());
    EXPECT_EQ(archive->LoadAsset<TextAsset>("hat")->text, "{\"id\":\"hat\"}");
    EXPECT_EQ(archive->LoadAsset<TextAsset>("notes")->text, "plain");  // .txt before .json
    // The folder is part of the name, and the uneven size of 3 x 5 would show width and height
    // swapped.
    auto smile = archive->LoadAsset<Texture2D>("faces/smile");
    ASSERT_NE(smile, nullptr);
    EXPECT_EQ(smile->width(), 3);
    EXPECT_EQ(smile->height(), 5);
    // Clips come from any model: "wave" lives in moves.glb.
    ASSERT_NE(archive->LoadAsset<AnimationClip>("spin"), nullptr);
    ASSERT_NE(archive->LoadAsset<AnimationClip>("wave"), nullptr);
    EXPECT_EQ(archive->LoadAsset<AnimationClip>("wave")->TargetNames(), std::vector<std::string>{"arm"});

    // An entry of another kind gives null, not an error. Clips go by their own name, so the model
    // name "hat" finds none.
    EXPECT_EQ(archive->LoadAsset<SceneObject>("notes"), nullptr);
    EXPECT_EQ(archive->LoadAsset<SceneObject>("readme"), nullptr);
    EXPECT_EQ(archive->LoadAsset<TextAsset>("smile"), nullptr);
    EXPECT_EQ(archive->LoadAsset<Texture2D>("hat"), nullptr);
    EXPECT_EQ(archive->LoadAsset<AnimationClip>("hat"), nullptr);
}

TEST(AssetArchive, ParsesOnceAndCopiesWithoutParsing) {
    Player player;
    auto archive = Open({{"hat.glb", HatGlb()}, {"hat.txt", TextBytes("t")}, {"p.png", Testing::SolidPng(1, 1, {})}});
    auto hat = archive->LoadAsset<SceneObject>("hat");
    EXPECT_EQ(archive->LoadAsset<SceneObject>("hat"), hat);
    EXPECT_EQ(archive->LoadAsset<TextAsset>("hat"), archive->LoadAsset<TextAsset>("hat"));
    EXPECT_EQ(archive->LoadAsset<Texture2D>("p"), archive->LoadAsset<Texture2D>("p"));

    // The clip of the model is the one its animation player holds.
    auto spin = archive->LoadAsset<AnimationClip>("spin");
    EXPECT_EQ(hat->GetComponent<Animation>()->GetClip("spin"), spin);

    // Copies share what the template's renderers draw with.
    auto first = SceneObject::Instantiate(*hat), second = SceneObject::Instantiate(*hat);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->GetComponent<MeshRenderer>()->sharedMesh, hat->GetComponent<MeshRenderer>()->sharedMesh);
    EXPECT_EQ(second->GetComponent<MeshRenderer>()->sharedMaterial(), hat->GetComponent<MeshRenderer>()->sharedMaterial());
    EXPECT_EQ(first->GetComponent<Animation>()->clip(), spin);
}

TEST(AssetArchive, UnloadingWithItsObjectsDestroysEveryAsset) {
    Player player;
    auto archive = Open({{"hat.glb", HatGlb()}, {"hat.txt", TextBytes("t")}, {"p.png", Testing::SolidPng(1, 1, {})}});
    auto hat = archive->LoadAsset<SceneObject>("hat");
    auto copy = SceneObject::Instantiate(*hat);
    auto* renderer = hat->GetComponent<MeshRenderer>();
    // hat, copy and archive keep their pointers to the end of the test, so a Ref to one of these
    // objects that turns false below does so because the object was destroyed, not because its
    // last owner let go.
    const Ref<SceneObject> templateRef(hat);
    const Ref<Mesh> mesh(renderer->sharedMesh);
    const Ref<Material> material(renderer->sharedMaterial());
    const Ref<Texture> texture(renderer->sharedMaterial()->mainTexture);
    const Ref<AnimationClip> clip(archive->LoadAsset<AnimationClip>("spin"));
    const Ref<TextAsset> text(archive->LoadAsset<TextAsset>("hat"));
    const Ref<Texture2D> picture(archive->LoadAsset<Texture2D>("p"));
    const Ref<AssetArchive> archiveRef(archive);
    ASSERT_TRUE(copy->GetComponent<Animation>()->clip());

    archive->Unload(true);
    EXPECT_FALSE(templateRef);
    EXPECT_FALSE(mesh);
    EXPECT_FALSE(material);
    EXPECT_FALSE(texture);
    EXPECT_FALSE(clip);
    EXPECT_FALSE(text);
    EXPECT_FALSE(picture);
    EXPECT_FALSE(archiveRef);
    // The copy in the scene stays, but its animation player has lost its clip.
    EXPECT_FALSE(copy->IsDestroyed());
    EXPECT_EQ(copy->GetComponent<Animation>()->clip(), nullptr);
    player.Frame(0.1f);
    // The pointer is still held, but an unloaded archive answers with an exception, not with null.
    EXPECT_THROW(archive->LoadAsset<SceneObject>("hat"), InvalidOperationException);
    EXPECT_THROW(archive->GetAllAssetNames(), InvalidOperationException);
}

TEST(AssetArchive, UnloadingWithoutItsObjectsLeavesThemToTheirHolders) {
    Player player;
    auto archive = Open({{"hat.glb", HatGlb()}});
    auto hat = archive->LoadAsset<SceneObject>("hat");
    const Ref<AnimationClip> clip(archive->LoadAsset<AnimationClip>("spin"));
    const Ref<AssetArchive> archiveRef(archive);
    archive->Unload(false);
    EXPECT_FALSE(archiveRef);
    // Only the archive object is gone. The template is held by hat, and the clip by the template's
    // animation player.
    EXPECT_TRUE(Ref<SceneObject>(hat));
    EXPECT_TRUE(clip);
    auto copy = SceneObject::Instantiate(*hat);
    EXPECT_NE(copy->GetComponent<MeshRenderer>()->sharedMesh, nullptr);
}

TEST(AssetArchive, CorruptArchivesAndEntriesAreFormatErrorsNamingThem) {
    // Zip keeps its directory at the end, so the half cut off below takes the list of entries with
    // it.
    const Bytes good = ZipOf({{"hat.glb", HatGlb()}});
    const struct {
        const char* what;
        Bytes bytes;
    } containers[] = {
        {"empty", {}},
        {"garbage", TextBytes("this is not a zip archive at all, just some words")},
        {"cut in half", Bytes(good.begin(), good.begin() + good.size() / 2)},
    };
    for (const auto& c : containers) {
        const std::string message = FailureOf([&] { AssetArchive::LoadFromMemory(c.bytes, "broken.assetbundle"); });
        EXPECT_NE(message.find("broken.assetbundle"), std::string::npos) << c.what << ": " << message;
    }

    // Of the 20 bytes kept below, 8 are the PNG signature, 8 the length and type of the IHDR chunk
    // and 4 the width: the height is already missing.
    Bytes badPicture = Testing::SolidPng(4, 4, {});
    badPicture.resize(20);  // the signature and part of a header
    // Opening succeeds although two entries are broken: their errors come when the entries are
    // asked for.
    auto archive = Open({{"bad.glb", TextBytes("glTF but not really")},
                         {"bad.png", badPicture},
                         {"good.glb", MovesGlb()}},
                        "mixed.assetbundle");
    const struct {
        const char* entry;
        std::function<void()> load;
    } entries[] = {
        {"bad.glb", [&] { archive->LoadAsset<SceneObject>("bad"); }},
        {"bad.glb", [&] { archive->LoadAsset<SceneObject>("bad"); }},  // the same failure again
        {"bad.glb", [&] { archive->LoadAsset<AnimationClip>("no such clip"); }},  // the search reaches it
        {"bad.png", [&] { archive->LoadAsset<Texture2D>("bad"); }},
    };
    for (const auto& e : entries) {
        const std::string message = FailureOf(e.load);
        EXPECT_NE(message.find("mixed.assetbundle"), std::string::npos) << message;
        EXPECT_NE(message.find(e.entry), std::string::npos) << message;
    }
    // A broken entry leaves the others readable.
    EXPECT_NE(archive->LoadAsset<SceneObject>("good"), nullptr);
    // Found although bad.glb comes before good.glb in the archive. The search for a clip that no
    // model has ended in the error of bad.glb instead.
    EXPECT_NE(archive->LoadAsset<AnimationClip>("wave"), nullptr);
}

TEST(AssetArchive, DamagedBytesGiveAnArchiveOrAnErrorNeverACrash) {
    const Bytes good = ZipOf({{"hat.glb", HatGlb()}, {"hat.txt", TextBytes("text")}, {"p.png", Testing::SolidPng(2, 2, {})}});
    // A fixed seed repeats the same numbers in every run, so a failing round can be reproduced.
    std::mt19937 random(7);
    int opened = 0, failed = 0;
    for (int round = 0; round < 300; ++round) {
        Bytes damaged = good;
        // One to four bytes are hit per round. The XOR value is 1 to 255, not 0, so each hit
        // changes its byte.
        for (int flips = 1 + round % 4; flips > 0; --flips)
            damaged[random() % damaged.size()] ^= static_cast<std::uint8_t>(1 + random() % 255);
        try {
            auto archive = AssetArchive::LoadFromMemory(damaged, "damaged");
            archive->LoadAsset<SceneObject>("hat");
            archive->LoadAsset<AnimationClip>("spin");
            archive->LoadAsset<TextAsset>("hat");
            archive->LoadAsset<Texture2D>("p");
            // A null asset counts as opened too: damage to an entry's name can hide it without an
            // error.
            ++opened;
        } catch (const Exception& failure) {
            EXPECT_NE(std::string(failure.what()).find("damaged"), std::string::npos) << failure.what();
            ++failed;
        }
    }
    // Damage anywhere in compressed data fails its checksum; damage to names or padding may not.
    EXPECT_GT(failed, 0);
    EXPECT_EQ(opened + failed, 300);
}

}  // namespace
}  // namespace Lumek
