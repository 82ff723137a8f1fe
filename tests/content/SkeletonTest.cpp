/*
 * Checks the built-in skeleton file as the sample content relies on it. AttachPoints gathers bone
 * names from the sample's descriptors and archive documents, and the tests require the skeleton to
 * hold them below its root. Further tests cover the skinned body, its materials and bind matrices,
 * the face quad on the head, and the body's size and place. Tests that need the model parse their
 * own copy with Skeleton(), so none can disturb another.
 */
#include <algorithm>
#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "SampleFiles.h"
#include "content/BuiltinSkeleton.h"

namespace Lumek::Content::Testing {
namespace {

// A node counts as its own ancestor, as the comparison comes before the first step up.
bool HasAncestor(const ModelData& model, int node, int ancestor) {
    for (int current = node; current != -1; current = model.nodes[static_cast<std::size_t>(current)].parent) {
        if (current == ancestor) {
            return true;
        }
    }
    return false;
}

int NodeWithPrefix(const ModelData& model, const std::string& prefix) {
    for (std::size_t i = 0; i < model.nodes.size(); ++i) {
        // Matches just the start of the name, so the rest of it may vary; the first such node is
        // taken.
        if (model.nodes[i].name.starts_with(prefix)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Every bone that a sample descriptor or animation attaches something to.
std::set<std::string> AttachPoints() {
    std::set<std::string> bones;
    for (const auto& [name, bytes] : Sample()) {
        nlohmann::json document;
        if (name.ends_with(".json")) {
            document = Json(bytes);
        } else if (name.ends_with(".assetbundle")) {
            // Cuts off the 12 characters of the extension: "wave.assetbundle" becomes "wave", the
            // name its document must have.
            const std::string id = name.substr(0, name.size() - std::string(".assetbundle").size());
            const auto entries = ArchiveEntries(name);
            // An archive without a document of its own name lists no attachments and is passed
            // over.
            if (std::find(entries.begin(), entries.end(), id + ".txt") == entries.end()) {
                continue;
            }
            document = Json(ArchiveEntry(name, id + ".txt"));
        } else {
            continue;
        }
        // "skin" stands for binding to the skeleton as a whole, not for a bone, so it is left out.
        // The top-level member may be missing, but nested objects must have one.
        if (document.contains("attach") && document["attach"] != "skin") {
            bones.insert(document["attach"].get<std::string>());
        }
        // On a non-const json, [] adds a null member when the key is missing, and looping over
        // null does nothing.
        for (const auto& object : document["objects"]) {
            if (object["attach"] != "skin") {
                bones.insert(object["attach"].get<std::string>());
            }
        }
    }
    return bones;
}

TEST(BuiltinSkeleton, IsTheOnlyBuiltinFile) {
    ASSERT_EQ(Builtin().size(), 1u);
    EXPECT_EQ(Builtin().begin()->first, "prefab/bone.glb");
}

TEST(BuiltinSkeleton, HasOneRootWhichCarriesTheOnlyAnimationPlayer) {
    const ModelData model = Skeleton();
    ASSERT_EQ(model.roots.size(), 1u);
    EXPECT_TRUE(model.nodes[static_cast<std::size_t>(model.roots[0])].animationPlayer);
    // Together with the check on the root, a count of 1 means that no other node carries a player.
    EXPECT_EQ(std::count_if(model.nodes.begin(), model.nodes.end(), [](const auto& n) { return n.animationPlayer; }), 1);
}

TEST(BuiltinSkeleton, NamesAreUniqueAndBonesRestUnrotated) {
    const ModelData model = Skeleton();
    std::set<std::string> names;
    for (const auto& node : model.nodes) {
        // FindNode returns the first match, so a second node of the same name could never be
        // reached.
        EXPECT_TRUE(names.insert(node.name).second) << "duplicate " << node.name;
        // For a unit quaternion w is the cosine of half the angle, so 1 means no turn. The
        // absolute value is taken because q and -q are the same rotation.
        EXPECT_NEAR(std::abs(node.rotation.w), 1.0f, 1e-6f) << node.name;
        EXPECT_EQ(node.scale, glm::vec3(1.0f)) << node.name;
    }
}

TEST(BuiltinSkeleton, HasEveryBoneTheSampleAttachesTo) {
    const ModelData model = Skeleton();
    const std::set<std::string> bones = AttachPoints();
    // Guards against an empty set, with which the loop below would pass without checking a bone.
    EXPECT_TRUE(bones.contains("head"));
    for (const std::string& bone : bones) {
        const int node = FindNode(model, bone);
        ASSERT_GE(node, 0) << bone;
        EXPECT_NE(node, model.roots[0]) << "the root is renamed when attached";
        EXPECT_TRUE(HasAncestor(model, node, model.roots[0])) << bone;
    }
}

TEST(BuiltinSkeleton, BodyIsSkinnedWithTheSkinShaderAndBindsAtRest) {
    const ModelData model = Skeleton();
    const int body = FindNode(model, BuiltinSkeleton::BodyObject);
    ASSERT_GE(body, 0);
    const ModelData::Node& node = model.nodes[static_cast<std::size_t>(body)];
    ASSERT_GE(node.mesh, 0);
    ASSERT_GE(node.skin, 0);
    const ModelData::Mesh& mesh = model.meshes[static_cast<std::size_t>(node.mesh)];
    // Each vertex needs its own joint entry, or the skin could not place it.
    EXPECT_EQ(mesh.joints.size(), mesh.positions.size());
    const ModelData::Material& skin = model.materials[static_cast<std::size_t>(mesh.submeshes.at(0).material)];
    EXPECT_EQ(skin.shader, "Lumek/Unlit-Skin");
    for (const char* colour : {"_SkinColor", "_ShadowColor", "_LightColor"}) {
        EXPECT_TRUE(skin.colors.contains(colour)) << colour;
    }
    // At rest every joint's placement times its inverse bind matrix is the identity.
    const ModelData::Skin& bindings = model.skins[static_cast<std::size_t>(node.skin)];
    for (std::size_t j = 0; j < bindings.joints.size(); ++j) {
        const glm::mat4 product = Global(model, bindings.joints[j]) * bindings.inverseBindMatrices[j];
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 4; ++r) {
                EXPECT_NEAR(product[c][r], c == r ? 1.0f : 0.0f, 1e-4f) << model.nodes[bindings.joints[j]].name;
            }
        }
    }
}

TEST(BuiltinSkeleton, FaceQuadSitsOnTheFrontOfTheHead) {
    const ModelData model = Skeleton();
    const int face = NodeWithPrefix(model, "m_facial");
    const int head = FindNode(model, "head");
    ASSERT_GE(face, 0);
    ASSERT_GE(head, 0);
    // The quad has no skin, so it follows the head solely through this parent chain.
    EXPECT_TRUE(HasAncestor(model, face, head));
    const ModelData::Node& node = model.nodes[static_cast<std::size_t>(face)];
    ASSERT_GE(node.mesh, 0);
    EXPECT_EQ(node.skin, -1);
    const ModelData::Mesh& mesh = model.meshes[static_cast<std::size_t>(node.mesh)];
    const ModelData::Material& material = model.materials[static_cast<std::size_t>(mesh.submeshes.at(0).material)];
    EXPECT_EQ(material.shader, "Unlit/Texture");
    EXPECT_GE(material.baseColorImage, 0);
    // The body faces its local +Z (toward the camera once turned round), so
    // the face lies on the head's +Z side, in front of the head's middle.
    const glm::vec3 headCentre = glm::vec3(Global(model, head)[3]) + glm::vec3(0.0f, 0.17f, 0.0f);
    for (const glm::vec3& p : mesh.positions) {
        // The w of 1 lets the node's translation act on the vertex.
        const glm::vec3 placed = glm::vec3(Global(model, face) * glm::vec4(p, 1.0f));
        EXPECT_GT(placed.z, headCentre.z + 0.1f);
        EXPECT_NEAR(placed.y, headCentre.y, 0.12f);
    }
}

TEST(BuiltinSkeleton, BodyIsAboutOnePointSevenTallTenUnitsAhead) {
    const ModelData model = Skeleton();
    // At rest the skinned body's vertices are where the skeleton puts them.
    const ModelData::Mesh& body =
        model.meshes[static_cast<std::size_t>(model.nodes[static_cast<std::size_t>(FindNode(model, "body"))].mesh)];
    // The limits start the wrong way round, so the first vertex replaces both; min and max then
    // work on x, y and z separately.
    glm::vec3 low(1e9f);
    glm::vec3 high(-1e9f);
    for (const glm::vec3& p : body.positions) {
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    // The height and both ends are checked, so a body of the right size but off centre fails too:
    // 0.85 above and 0.85 below make 1.7.
    EXPECT_NEAR(high.y - low.y, 1.7f, 0.05f);
    EXPECT_NEAR(low.y, -0.85f, 0.03f);
    EXPECT_NEAR(high.y, 0.85f, 0.03f);
    EXPECT_NEAR((low.z + high.z) / 2.0f, -10.0f, 0.1f);
    EXPECT_NEAR((low.x + high.x) / 2.0f, 0.0f, 0.02f);
    // Turned (0, 180, 0) under a container at the camera, the body stands at
    // z = +10 and fits the export camera's 19-degree view with room to spare.
    const float halfView = 10.0f * std::tan(glm::radians(9.5f));
    EXPECT_LT(std::max(std::abs(low.y), std::abs(high.y)), halfView * 0.6f);
}

}  // namespace
}  // namespace Lumek::Content::Testing
