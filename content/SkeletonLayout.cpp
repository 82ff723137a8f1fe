/*
 * Keeps the skeleton as one table of bones, each placed relative to its parent, and derives
 * everything else from it. Joint numbers are table positions, rest positions are sums up the
 * parent chain, and AddTo turns the rows into nodes in the same order. Inserting or moving a row
 * therefore renumbers the joints.
 */
#include "SkeletonLayout.h"

#include "engine/core/Exceptions.h"

namespace Lumek::Content {

const std::vector<SkeletonLayout::Bone>& SkeletonLayout::Bones() {
    // +X is the body's right side.
    static const std::vector<Bone> bones = {
        {"hips", "", {0.0f, -0.04f, BodyDepth}},
        {"spine", "hips", {0.0f, 0.12f, 0.0f}},
        {"chest", "spine", {0.0f, 0.16f, 0.0f}},
        {"neck", "chest", {0.0f, 0.18f, 0.0f}},
        {"head", "neck", {0.0f, 0.07f, 0.0f}},
        {"upperarm_R", "chest", {0.21f, 0.12f, 0.0f}},
        {"lowerarm_R", "upperarm_R", {0.035f, -0.25f, 0.0f}},
        {"hand_R", "lowerarm_R", {0.025f, -0.23f, 0.0f}},
        {"upperarm_L", "chest", {-0.21f, 0.12f, 0.0f}},
        {"lowerarm_L", "upperarm_L", {-0.035f, -0.25f, 0.0f}},
        {"hand_L", "lowerarm_L", {-0.025f, -0.23f, 0.0f}},
        {"upperleg_R", "hips", {0.085f, -0.06f, 0.0f}},
        {"lowerleg_R", "upperleg_R", {0.0f, -0.35f, 0.0f}},
        {"foot_R", "lowerleg_R", {0.0f, -0.33f, 0.0f}},
        {"upperleg_L", "hips", {-0.085f, -0.06f, 0.0f}},
        {"lowerleg_L", "upperleg_L", {0.0f, -0.35f, 0.0f}},
        {"foot_L", "lowerleg_L", {0.0f, -0.33f, 0.0f}},
    };
    return bones;
}

int SkeletonLayout::Joint(const std::string& bone) {
    const auto& bones = Bones();
    for (std::size_t i = 0; i < bones.size(); ++i) {
        if (bones[i].name == bone) {
            return static_cast<int>(i);
        }
    }
    throw ArgumentException("The skeleton has no bone " + bone + ".");
}

// Plain addition is enough because no bone is rotated at rest. For "head" the heights add up to
// 0.07 + 0.18 + 0.16 + 0.12 - 0.04 = 0.49, at z = 10. An unknown name throws from Joint.
glm::vec3 SkeletonLayout::RestPosition(const std::string& bone) {
    glm::vec3 position(0.0f);
    for (std::string name = bone; !name.empty();) {
        const Bone& b = Bones()[static_cast<std::size_t>(Joint(name))];
        position += b.translation;
        name = b.parent;
    }
    return position;
}

SkeletonLayout::Nodes SkeletonLayout::AddTo(GltfBuilder& builder, const std::string& rootName) {
    Nodes nodes;
    nodes.root = builder.AddNode(rootName);
    for (const Bone& bone : Bones()) {
        // The lookup relies on the table's order: at() throws if a parent comes after its child.
        const int parent = bone.parent.empty() ? nodes.root : nodes.byName.at(bone.parent);
        const int node = builder.AddNode(bone.name, parent, bone.translation);
        nodes.byName.emplace(bone.name, node);
        // Pushed in table order, so joints[Joint(name)] is the same node as byName.at(name).
        nodes.joints.push_back(node);
    }
    return nodes;
}

}  // namespace Lumek::Content
