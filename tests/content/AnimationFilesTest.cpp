/*
 * Checks the sample set's animation clips both as files and as motion. The parameterised test
 * reads each clip's text document and model, and requires channels that span the whole clip and
 * end on the value they began with. The motion tests pose a copy of the clip's own skeleton with
 * PoseAt, then compare bone positions found by Where. A last test opens the balloon prop that the
 * documents of the balloon clips refer to by id.
 */
#include <cmath>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "SampleFiles.h"
#include "engine/assets/GltfReader.h"

namespace Lumek::Content::Testing {
namespace {

struct ExpectedClip {
    const char* id;
    float length;
    // When true, the clip's document must list exactly one object, prop_balloon; when false, its
    // list must be empty.
    bool balloon;
};

const ExpectedClip Clips[] = {
    {"idle", 2.0f, false},
    {"wave", 1.0f, false},
    {"jump", 1.5f, true},
    {"float", 1.0f, true},
};

ModelData Clip(const std::string& id) {
    return ReadGltf(ArchiveEntry(id + ".assetbundle", id + ".glb"), id);
}

// The clip's pose at the key nearest `time`, applied to the clip's own copy
// of the skeleton.
ModelData PoseAt(ModelData model, float time) {
    // The model came in by value, so the caller's copy keeps its rest pose and can be compared
    // with the result. A model without animations throws here.
    for (const ModelData::Channel& channel : model.animations.at(0).channels) {
        std::size_t key = 0;
        for (std::size_t k = 0; k < channel.times.size(); ++k) {
            // The strict comparison keeps the earlier key on a tie: with keys at 0 and 0.5, a time
            // of 0.25 picks the key at 0. Nothing is interpolated, so a pose is exact just at key
            // times.
            if (std::abs(channel.times[k] - time) < std::abs(channel.times[key] - time)) {
                key = k;
            }
        }
        const glm::vec4 v = channel.values[key];
        ModelData::Node& node = model.nodes[static_cast<std::size_t>(channel.node)];
        if (channel.path == ModelData::Path::Rotation) {
            // Channels store a quaternion as x, y, z, w, while glm's constructor takes w first.
            node.rotation = glm::quat(v.w, v.x, v.y, v.z);
        } else if (channel.path == ModelData::Path::Translation) {
            node.translation = glm::vec3(v);
        }
    }
    return model;
}

glm::vec3 Where(const ModelData& model, const std::string& bone) {
    // Column 3 of the matrix is the bone's position. A name that is not found gives -1, for which
    // Global returns the identity, so the position would be the origin.
    return glm::vec3(Global(model, FindNode(model, bone))[3]);
}

class SampleClipFiles : public ::testing::TestWithParam<ExpectedClip> {};

TEST_P(SampleClipFiles, ArchiveHoldsDocumentAndSeamlessClip) {
    const ExpectedClip& expected = GetParam();
    const std::string id = expected.id;
    const nlohmann::json document = Json(ArchiveEntry(id + ".assetbundle", id + ".txt"));
    EXPECT_EQ(document["id"], id);
    ASSERT_TRUE(document["objects"].is_array());
    if (expected.balloon) {
        ASSERT_EQ(document["objects"].size(), 1u);
        EXPECT_EQ(document["objects"][0]["id"], "prop_balloon");
        EXPECT_GE(FindNode(Skeleton(), document["objects"][0]["attach"]), 0);
    } else {
        EXPECT_TRUE(document["objects"].empty());
    }

    const ModelData clip = Clip(id);
    ASSERT_EQ(clip.animations.size(), 1u);
    const ModelData::Animation& animation = clip.animations[0];
    EXPECT_EQ(animation.name, id);
    EXPECT_FLOAT_EQ(animation.length, expected.length);
    const ModelData skeleton = Skeleton();
    ASSERT_FALSE(animation.channels.empty());
    for (const ModelData::Channel& channel : animation.channels) {
        const ModelData::Node& target = clip.nodes[static_cast<std::size_t>(channel.node)];
        // A parent of -1 marks a root. Channels find their bones by name, so a renamed root would
        // lose its motion.
        EXPECT_NE(target.parent, -1) << "the root is renamed on attach and must not be animated";
        EXPECT_GE(FindNode(skeleton, target.name), 0) << target.name;
        EXPECT_FLOAT_EQ(channel.times.front(), 0.0f);
        EXPECT_FLOAT_EQ(channel.times.back(), expected.length);
        // Compared exactly and by component: a rotation ending on the negated quaternion fails,
        // although it is the same turn.
        EXPECT_EQ(channel.values.front(), channel.values.back()) << target.name << " loops with a seam";
    }
}

INSTANTIATE_TEST_SUITE_P(Sample, SampleClipFiles, ::testing::ValuesIn(Clips),
                         [](const auto& info) { return std::string(info.param.id); });

TEST(SampleClips, WaveRaisesTheRightHandAboveTheHead) {
    const ModelData rest = Clip("wave");
    const ModelData waving = PoseAt(rest, 0.25f);
    // The rest pose has the hand below the head, which proves that the clip itself does the
    // raising.
    EXPECT_LT(Where(rest, "hand_R").y, Where(rest, "head").y);
    EXPECT_GT(Where(waving, "hand_R").y, Where(waving, "head").y);
    // The body's right side is +X, in glTF and in the player alike.
    EXPECT_GT(Where(waving, "hand_R").x, 0.0f);
    EXPECT_LT(Where(waving, "hand_L").y, Where(waving, "chest").y);
}

TEST(SampleClips, JumpLeavesTheGroundAndComesBack) {
    const ModelData clip = Clip("jump");
    // Height of the foot at the first key, the ground level for the comparisons below.
    const float standing = Where(PoseAt(clip, 0.0f), "foot_L").y;
    EXPECT_LT(Where(PoseAt(clip, 0.3f), "hips").y, Where(PoseAt(clip, 0.0f), "hips").y - 0.05f);  // crouch
    EXPECT_GT(Where(PoseAt(clip, 0.75f), "foot_L").y, standing + 0.15f);                         // in the air
    EXPECT_NEAR(Where(PoseAt(clip, 0.3f), "foot_L").y, standing, 0.01f);  // the feet stay put while crouching
}

TEST(SampleClips, BalloonHandIsHeldUprightAwayFromTheBody) {
    for (const char* id : {"jump", "float"}) {
        const ModelData pose = PoseAt(Clip(id), 0.5f);
        // Column 1 of the matrix is the hand's own Y axis in model space. For an unscaled hand, a
        // y part above 0.97 means a lean of less than about 14 degrees.
        const glm::mat4 hand = Global(pose, FindNode(pose, "hand_L"));
        // The string runs along the hand's +Y: it must point up.
        EXPECT_GT(glm::vec3(hand[1]).y, 0.97f) << id;
        // Left is -X, so a smaller x is further out from the body.
        EXPECT_LT(Where(pose, "hand_L").x, Where(pose, "upperarm_L").x - 0.15f) << id;
    }
}

TEST(SampleProps, BalloonArchiveHoldsARootWithMeshAndPicture) {
    const ModelData balloon = ReadGltf(ArchiveEntry("prop_balloon.assetbundle", "prop_balloon.glb"), "prop_balloon");
    ASSERT_EQ(balloon.roots.size(), 1u);
    const ModelData::Node& root = balloon.nodes[static_cast<std::size_t>(balloon.roots[0])];
    EXPECT_EQ(root.name, "prop_balloon");
    ASSERT_GE(root.mesh, 0);
    // The prop has no skin, so its mesh moves rigidly with the node it hangs from.
    EXPECT_EQ(root.skin, -1);
    ASSERT_FALSE(balloon.materials.empty());
    EXPECT_GE(balloon.materials[0].baseColorImage, 0);
}

}  // namespace
}  // namespace Lumek::Content::Testing
