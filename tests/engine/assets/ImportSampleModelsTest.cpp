/*
 * Imports sample glTF models from the test data directory and holds the result against the files'
 * own JSON. SetUp parses the JSON separately, packs the sample into a zip archive in memory and
 * loads its root object through AssetArchive. The tests then compare nodes, skins, clip lengths
 * and pictures with that document, and pose a copy of the model. Expected values are derived from
 * the sample at hand, so one set of tests serves binary and text files alike.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>

#include "engine/anim/AnimationClip.h"
#include "engine/assets/AssetArchive.h"
#include "engine/assets/ZipWriter.h"
#include "engine/core/Player.h"
#include "engine/platform/Files.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/SceneObject.h"

namespace Lumek {
namespace {

namespace fs = std::filesystem;

// The glTF document of a sample, read here on its own so that the import is
// held against the file rather than against the reader.
nlohmann::json Document(const std::vector<std::uint8_t>& bytes) {
    // A binary glTF starts with a 12-byte header. The first chunk follows with its length at
    // offset 12, its type at 16 and its JSON at 20, hence the 20 bytes needed before anything is
    // read.
    if (bytes.size() >= 20 && std::memcmp(bytes.data(), "glTF", 4) == 0) {
        std::uint32_t length = 0;
        std::memcpy(&length, bytes.data() + 12, 4);
        return nlohmann::json::parse(bytes.begin() + 20, bytes.begin() + 20 + length);
    }
    // Without the binary magic the whole file is taken as JSON text.
    return nlohmann::json::parse(bytes.begin(), bytes.end());
}

// An unnamed node is called "node" and its index, for instance "node3"; the importer has to use
// the same rule for the comparisons to hold.
std::string NodeName(const nlohmann::json& document, std::size_t index) {
    return document["nodes"][index].value("name", "node" + std::to_string(index));
}

struct Sample {
    const char* file;  // under the glTF test data
    const char* asset;
};

class ImportSample : public testing::TestWithParam<Sample> {
protected:
    void SetUp() override {
        const fs::path path = fs::path(LUMEK_TESTDATA_DIR) / "gltf" / GetParam().file;
        // A skip in SetUp also keeps the test's body from running, so a sample that is absent does
        // not count as a failure.
        if (!fs::exists(path)) GTEST_SKIP() << path << " is not there";
        bytes = Files::ReadAllBytes(path.string());
        document = Document(bytes);
        ZipWriter writer;
        // The entry is the asset name with the sample's extension, such as CesiumMan.glb, and is
        // then loaded by the bare name. Nothing else goes into the archive, so a .gltf sample must
        // carry its buffers and pictures itself.
        writer.Add(std::string(GetParam().asset) + path.extension().string(), bytes);
        archive = AssetArchive::LoadFromMemory(writer.Finish(), GetParam().asset);
        root = archive->LoadAsset<SceneObject>(GetParam().asset);
        ASSERT_NE(root, nullptr);
    }

    std::vector<std::uint8_t> bytes;
    nlohmann::json document;
    std::shared_ptr<AssetArchive> archive;
    std::shared_ptr<SceneObject> root;
};

TEST_P(ImportSample, HasOneObjectPerNode) {
    // A glTF file may leave out its default scene; scene 0 is taken then.
    const auto& sceneNodes = document["scenes"][document.value("scene", 0)]["nodes"];
    EXPECT_EQ(root->Name(), sceneNodes.size() == 1 ? NodeName(document, sceneNodes[0]) : GetParam().asset);
    EXPECT_FALSE(root->InScene());

    // Multisets, because several nodes may bear the same name and each must still be counted.
    std::multiset<std::string> expected, imported;
    for (std::size_t i = 0; i < document["nodes"].size(); ++i) expected.insert(NodeName(document, i));
    root->Walk(true, [&](const SceneObject& object) { imported.insert(object.Name()); });
    // With several scene roots the importer adds a root that is no node. Erasing by iterator
    // removes a single entry; erasing by name would also take a node called like the asset.
    if (sceneNodes.size() != 1) imported.erase(imported.find(GetParam().asset));
    EXPECT_EQ(imported, expected);
}

TEST_P(ImportSample, SkinsBecomeSkinnedRenderersOnTheirJoints) {
    const auto renderers = root->GetComponentsInChildren<SkinnedMeshRenderer>(true);
    std::size_t skinnedNodes = 0;
    // A node counts when it has both a skin and a mesh; the boolean adds 0 or 1.
    for (const auto& node : document["nodes"]) skinnedNodes += node.contains("skin") && node.contains("mesh");
    ASSERT_EQ(renderers.size(), skinnedNodes);
    for (const auto* renderer : renderers) {
        // Each renderer stands on the node whose skin it draws.
        const nlohmann::json* node = nullptr;
        // The renderer is traced back to its node by name. Of several nodes with one name the last
        // would be chosen, so skinned nodes need distinct names.
        for (std::size_t i = 0; i < document["nodes"].size(); ++i)
            if (NodeName(document, i) == renderer->Name()) node = &document["nodes"][i];
        ASSERT_NE(node, nullptr);
        const auto& skin = document["skins"][(*node)["skin"].get<int>()];
        ASSERT_EQ(renderer->bones.size(), skin["joints"].size());
        for (std::size_t j = 0; j < renderer->bones.size(); ++j) {
            ASSERT_TRUE(renderer->bones[j]) << j;
            EXPECT_EQ(renderer->bones[j]->Name(), NodeName(document, skin["joints"][j]));
        }
        ASSERT_TRUE(renderer->rootBone);
        // The skeleton is optional in glTF. Without it the check above asks just for some root
        // bone.
        if (skin.contains("skeleton")) EXPECT_EQ(renderer->rootBone->Name(), NodeName(document, skin["skeleton"]));
        ASSERT_NE(renderer->sharedMesh, nullptr);
        EXPECT_EQ(renderer->sharedMesh->bindposes.size(), skin["joints"].size());
        // Normals must be there whether the sample states them or the importer works them out.
        EXPECT_FALSE(renderer->sharedMesh->normals.empty());
        // One set of weights per vertex, and below one material per submesh.
        EXPECT_EQ(renderer->sharedMesh->boneWeights.size(), renderer->sharedMesh->vertices.size());
        EXPECT_EQ(renderer->sharedMaterials.size(), renderer->sharedMesh->submeshes.size());
    }
}

TEST_P(ImportSample, AnimationsBecomeClipsOfTheirLength) {
    const auto& animations = document["animations"];
    // Each sample must be animated, or the loop would pass without checking a thing.
    ASSERT_FALSE(animations.empty());
    for (std::size_t a = 0; a < animations.size(); ++a) {
        float length = 0;
        // The key times are a sampler's input, and glTF requires their accessor to state its
        // maximum. The largest over the samplers is the last key of the animation.
        for (const auto& sampler : animations[a]["samplers"])
            length = std::max(length, document["accessors"][sampler["input"].get<int>()]["max"][0].get<float>());
        const std::string name = animations[a].value("name", "animation" + std::to_string(a));
        auto clip = archive->LoadAsset<AnimationClip>(name);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_NEAR(clip->length, length, 1e-5f) << name;
        EXPECT_EQ(clip, archive->LoadAsset<AnimationClip>(name)) << "a clip is made once";
    }
    // A name that is not in the archive gives null, not an exception.
    EXPECT_EQ(archive->LoadAsset<AnimationClip>("no such clip"), nullptr);
}

TEST_P(ImportSample, SamplingAClipAtTwoTimesMovesTheBonesOfACopy) {
    Player player;
    auto copy = SceneObject::Instantiate(*root);
    // The clip has to find its targets below the copy even when the copy's root no longer has its
    // original name.
    copy->SetName("renamed");
    auto clip = archive->LoadAsset<AnimationClip>(document["animations"][0].value("name", "animation0"));
    ASSERT_NE(clip, nullptr);
    const auto* renderer = copy->GetComponentInChildren<SkinnedMeshRenderer>(true);
    ASSERT_NE(renderer, nullptr);

    // Poses the copy and returns the bones' world matrices by value, so a later call cannot change
    // an earlier result.
    auto pose = [&](float time) {
        clip->SampleAnimation(*copy, time);
        std::vector<glm::mat4> world;
        for (const auto& bone : renderer->bones) world.push_back(bone->GetTransform().LocalToWorldMatrix());
        return world;
    };
    // Two times inside the clip, at a fifth and at half of its length, avoid comparing the first
    // and last key, which are alike in a looping motion.
    const auto early = pose(clip->length * 0.2f), late = pose(clip->length * 0.5f);
    std::size_t moved = 0;
    for (std::size_t b = 0; b < early.size(); ++b) {
        float change = 0;
        // Matrices are compared column by column, so a turn shows as well as a shift. A bone has
        // moved once a column differs by more than 0.001.
        for (int c = 0; c < 4; ++c) change = std::max(change, glm::length(early[b][c] - late[b][c]));
        moved += change > 1e-3f;
    }
    EXPECT_GT(moved, 0u);
    // The same time gives the same pose again, and the template's bones are not the copy's.
    EXPECT_EQ(pose(clip->length * 0.2f), early);
    const auto* original = root->GetComponentInChildren<SkinnedMeshRenderer>(true);
    for (std::size_t b = 0; b < original->bones.size(); ++b)
        EXPECT_NE(original->bones[b].Get(), renderer->bones[b].Get());
}

TEST_P(ImportSample, EmbeddedPicturesAreDecodedOncePerPicture) {
    // A sample without an images list yields 0, and the renderers must then show no texture at
    // all.
    const std::size_t images = document.value("images", nlohmann::json::array()).size();
    // A set of addresses counts a texture shared by several materials once, while decoding a
    // picture twice would make the set too large.
    std::set<const Texture*> textures;
    for (const auto* renderer : root->GetComponentsInChildren<Renderer>(true))
        for (const auto& material : renderer->sharedMaterials)
            if (material->mainTexture) textures.insert(material->mainTexture.get());
    EXPECT_EQ(textures.size(), images);
    for (const auto* texture : textures) {
        EXPECT_GT(texture->width(), 2);
        EXPECT_GT(texture->height(), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, ImportSample,
                         testing::Values(Sample{"CesiumMan/CesiumMan.glb", "CesiumMan"},
                                         Sample{"CesiumMan/CesiumMan.gltf", "CesiumMan"},
                                         Sample{"RiggedSimple/RiggedSimple.glb", "RiggedSimple"},
                                         Sample{"SimpleSkin/SimpleSkin.gltf", "SimpleSkin"}),
                         [](const auto& info) {
                             // GoogleTest wants letters, digits and underscores in a test name, so
                             // CesiumMan.glb becomes CesiumMan_glb. Keeping the extension tells
                             // the two CesiumMan samples apart.
                             std::string name = fs::path(info.param.file).filename().string();
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

}  // namespace
}  // namespace Lumek
