/*
 * Builds the node hierarchy in the player's coordinates and picks the nodes it starts from.
 * ReadNodes reads each node's references and transform, links children to parents, and checks for
 * cycles once all links are known. ReadRoots then uses those parent links, so it needs the
 * finished result of ReadNodes. Nodes keep their glTF indices throughout, and a negative parent
 * marks a node without one.
 */
#include "engine/assets/GltfNodes.h"

#include "engine/assets/GltfCoordinates.h"

#include <glm/gtc/type_ptr.hpp>

namespace Lumek::Gltf {

namespace {

// The caller must have checked that there are three values; ReadTransform does so for translation
// and scale.
glm::vec3 Vector3(const std::vector<double>& values)
{
    return {values[0], values[1], values[2]};
}

// A node matrix (already in the player's coordinates) as translation,
// rotation and scale. glTF requires node matrices to be such a product.
void SplitMatrix(const glm::mat4& matrix, ModelData::Node& node)
{
    node.translation = glm::vec3(matrix[3]);
    glm::mat3 basis(matrix);
    // The columns of rotation times scale are the rotated axes, each stretched by its scale, so
    // their lengths are the scale: columns (2, 0, 0), (0, 3, 0), (0, 0, 1) give (2, 3, 1).
    glm::vec3 scale(glm::length(basis[0]), glm::length(basis[1]), glm::length(basis[2]));
    // Lengths lose the sign, and a mirroring basis is no rotation a quaternion can hold. Which
    // axis was mirrored cannot be told, so X takes the sign and the rotation makes up the
    // difference: diag(1, -1, 1) becomes scale (-1, 1, 1) with a half turn about Z, and their
    // product is the same matrix.
    if (glm::determinant(basis) < 0.0f)
        scale.x = -scale.x;
    node.scale = scale;
    // A zero scale leaves no rotation to find; identity is as good as any.
    if (scale.x != 0.0f && scale.y != 0.0f && scale.z != 0.0f) {
        basis[0] /= scale.x;
        basis[1] /= scale.y;
        basis[2] /= scale.z;
        node.rotation = glm::normalize(glm::quat_cast(basis));
    }
}

void ReadTransform(const GltfContext& context, const tinygltf::Node& gltfNode, ModelData::Node& node,
                   const std::string& owner)
{
    const auto checkSize = [&](const std::vector<double>& values, std::size_t size, const char* what) {
        if (!values.empty() && values.size() != size)
            context.Fail(owner + " has a " + what + " of " + std::to_string(values.size()) + " numbers; expected " +
                         std::to_string(size));
    };
    // An empty vector means the file does not give the property. The sizes are checked here,
    // before any of the fixed indices below are used.
    checkSize(gltfNode.matrix, 16, "matrix");
    checkSize(gltfNode.translation, 3, "translation");
    checkSize(gltfNode.rotation, 4, "rotation");
    checkSize(gltfNode.scale, 3, "scale");

    // A matrix takes precedence: translation, rotation and scale are not looked at when there is
    // one.
    if (!gltfNode.matrix.empty()) {
        float values[16];
        for (int i = 0; i < 16; ++i)
            values[i] = static_cast<float>(gltfNode.matrix[static_cast<std::size_t>(i)]);
        // glTF and glm both store matrices by column, so the numbers are taken over in order,
        // without a transpose.
        const glm::mat4 matrix = glm::make_mat4(values);
        // The bottom row must be exactly (0, 0, 0, 1); translation, rotation and scale could not
        // express anything else.
        if (matrix[0][3] != 0.0f || matrix[1][3] != 0.0f || matrix[2][3] != 0.0f || matrix[3][3] != 1.0f)
            context.Fail(owner + " has a projective matrix, which is no node transform");
        SplitMatrix(ToEngine(matrix), node);
        return;
    }
    if (!gltfNode.translation.empty())
        node.translation = ToEngine(Vector3(gltfNode.translation));
    if (!gltfNode.rotation.empty()) {
        const std::vector<double>& q = gltfNode.rotation;
        // glTF stores x, y, z, w, while glm's constructor takes w first. A quarter turn about Y,
        // (0, 0.707, 0, 0.707), ends up with y = -0.707, the opposite turn.
        node.rotation = ToEngine(glm::quat(static_cast<float>(q[3]), static_cast<float>(q[0]),
                                           static_cast<float>(q[1]), static_cast<float>(q[2])));
    }
    // Scale has no sign to flip: mirroring Z before and after a scale along the axes cancels out.
    if (!gltfNode.scale.empty())
        node.scale = Vector3(gltfNode.scale);
}

bool ReadAnimationPlayerFlag(const GltfContext& context, const tinygltf::Value& extras, const std::string& owner)
{
    // A missing flag means false; one of the wrong type is an error.
    if (!extras.IsObject() || !extras.Has("animationPlayer"))
        return false;
    const tinygltf::Value& flag = extras.Get("animationPlayer");
    if (!flag.IsBool())
        context.Fail(owner + " has an extras.animationPlayer that is not true or false");
    return flag.Get<bool>();
}

// With one parent per node, a cycle is a group of nodes that no walk down
// from the parentless nodes reaches.
void CheckAcyclic(const GltfContext& context, const std::vector<ModelData::Node>& nodes)
{
    std::vector<bool> reached(nodes.size(), false);
    std::vector<int> pending;
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].parent < 0)
            pending.push_back(static_cast<int>(i));
    // Needs no test for nodes already visited: each node has at most one parent, so it is pushed
    // at most once, and a node in a cycle has its parent inside the cycle and is never pushed. If
    // nodes 1 and 2 list each other, neither has a negative parent and both stay unreached.
    while (!pending.empty()) {
        const int node = pending.back();
        pending.pop_back();
        reached[static_cast<std::size_t>(node)] = true;
        for (int child : nodes[static_cast<std::size_t>(node)].children)
            pending.push_back(child);
    }
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (!reached[i])
            context.Fail("the node hierarchy has a cycle through node " + std::to_string(i));
}

} // namespace

std::vector<ModelData::Node> ReadNodes(const GltfContext& context)
{
    const tinygltf::Model& gltf = context.Gltf();
    // Created at full size up front, because a node may list a child that comes later in the file
    // and whose parent is set before its own turn.
    std::vector<ModelData::Node> nodes(gltf.nodes.size());
    for (std::size_t i = 0; i < gltf.nodes.size(); ++i) {
        const tinygltf::Node& gltfNode = gltf.nodes[i];
        ModelData::Node& node = nodes[i];
        const std::string owner = "node " + std::to_string(i);
        // An unnamed node gets a name from its index, such as "node7".
        node.name = gltfNode.name.empty() ? "node" + std::to_string(i) : gltfNode.name;
        context.CheckOptionalIndex(gltfNode.mesh, gltf.meshes.size(), "mesh", owner);
        context.CheckOptionalIndex(gltfNode.skin, gltf.skins.size(), "skin", owner);
        node.mesh = gltfNode.mesh;
        node.skin = gltfNode.skin;
        node.animationPlayer = ReadAnimationPlayerFlag(context, gltfNode.extras, owner);
        ReadTransform(context, gltfNode, node, owner);
        for (int child : gltfNode.children) {
            context.CheckIndex(child, nodes.size(), "child node", owner);
            ModelData::Node& childNode = nodes[static_cast<std::size_t>(child)];
            // A node listing itself is left to the cycle check.
            if (childNode.parent >= 0)
                context.Fail("node " + std::to_string(child) + " is a child of both node " +
                             std::to_string(childNode.parent) + " and node " + std::to_string(i));
            // Both directions are set together; CheckAcyclic walks the children and ReadRoots
            // looks at the parent. A child repeated in one list already has a parent the second
            // time and fails above.
            childNode.parent = static_cast<int>(i);
            node.children.push_back(child);
        }
    }
    // Only possible after the loop, when every parent is known.
    CheckAcyclic(context, nodes);
    return nodes;
}

std::vector<int> ReadRoots(const GltfContext& context, const std::vector<ModelData::Node>& nodes)
{
    const tinygltf::Model& gltf = context.Gltf();
    std::vector<int> roots;
    if (gltf.scenes.empty()) {
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i].parent < 0)
                roots.push_back(static_cast<int>(i));
        return roots;
    }
    // tinygltf leaves defaultScene at -1 when the file names none.
    const int scene = gltf.defaultScene >= 0 ? gltf.defaultScene : 0;
    context.CheckIndex(scene, gltf.scenes.size(), "scene", "the file's default scene");
    std::vector<bool> listed(nodes.size(), false);
    for (int root : gltf.scenes[static_cast<std::size_t>(scene)].nodes) {
        const std::string owner = "scene " + std::to_string(scene);
        context.CheckIndex(root, nodes.size(), "node", owner);
        // A listed node with a parent would be reached twice, once as a root and once through its
        // parent.
        if (nodes[static_cast<std::size_t>(root)].parent >= 0 || listed[static_cast<std::size_t>(root)])
            context.Fail(owner + " lists node " + std::to_string(root) + ", which is not a root or is listed twice");
        listed[static_cast<std::size_t>(root)] = true;
        roots.push_back(root);
    }
    return roots;
}

} // namespace Lumek::Gltf
