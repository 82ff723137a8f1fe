/*
 * Reads the skins of a glTF file into model data and checks that meshes and skins fit together.
 * ReadSkins validates the node indices of each skin and gives it exactly one inverse bind matrix
 * per joint, read from the file or filled in. CheckSkinnedMeshes works on the finished model
 * instead, because only a node says which mesh is drawn with which skin, so it needs the nodes,
 * meshes and skins in place.
 */
#include "engine/assets/GltfSkins.h"

#include "engine/assets/GltfCoordinates.h"

#include <algorithm>

namespace Lumek::Gltf {

std::vector<ModelData::Skin> ReadSkins(GltfContext& context, GltfAccessors& accessors)
{
    const tinygltf::Model& gltf = context.Gltf();
    std::vector<ModelData::Skin> skins;
    for (std::size_t i = 0; i < gltf.skins.size(); ++i) {
        const tinygltf::Skin& gltfSkin = gltf.skins[i];
        const std::string owner = "skin " + std::to_string(i);
        ModelData::Skin skin;
        skin.name = gltfSkin.name;
        if (gltfSkin.joints.empty())
            context.Fail(owner + " has no joints");
        for (int joint : gltfSkin.joints)
            context.CheckIndex(joint, gltf.nodes.size(), "joint node", owner);
        skin.joints = gltfSkin.joints;
        context.CheckOptionalIndex(gltfSkin.skeleton, gltf.nodes.size(), "skeleton node", owner);
        skin.skeleton = gltfSkin.skeleton;

        if (gltfSkin.inverseBindMatrices >= 0) {
            std::vector<glm::mat4> matrices =
                accessors.ReadMat4(gltfSkin.inverseBindMatrices, "inverse bind matrices of " + owner);
            // Too few matrices would leave joints without one, but surplus ones are accepted and
            // dropped: of 5 matrices for 3 joints the first 3 stay.
            if (matrices.size() < skin.joints.size())
                context.Fail(owner + " has " + std::to_string(matrices.size()) + " inverse bind matrices for " +
                             std::to_string(skin.joints.size()) + " joints");
            matrices.resize(skin.joints.size());
            for (glm::mat4& matrix : matrices)
                matrix = ToEngine(matrix);
            skin.inverseBindMatrices = std::move(matrices);
        } else {
            // Counted before the allocation, since these matrices come from no accessor: 100
            // joints charge 6400 bytes. The identity is the same in both coordinate systems, so
            // ToEngine is not needed.
            context.Charge(skin.joints.size() * sizeof(glm::mat4), "inverse bind matrices of " + owner);
            skin.inverseBindMatrices.assign(skin.joints.size(), glm::mat4(1.0f));
        }
        skins.push_back(std::move(skin));
    }
    return skins;
}

void CheckSkinnedMeshes(const GltfContext& context, const ModelData& model)
{
    for (std::size_t i = 0; i < model.nodes.size(); ++i) {
        const ModelData::Node& node = model.nodes[i];
        // Without both a mesh and a skin there is nothing to compare; a mesh shared by several
        // nodes is checked again against the skin of each.
        if (node.mesh < 0 || node.skin < 0)
            continue;
        const ModelData::Mesh& mesh = model.meshes[static_cast<std::size_t>(node.mesh)];
        const std::size_t jointCount = model.skins[static_cast<std::size_t>(node.skin)].joints.size();
        for (const glm::u16vec4& joints : mesh.joints) {
            // The largest of the four indices decides for the vertex, whatever its weights are.
            // With 3 joints, 2 passes and 3 fails.
            const std::uint16_t largest = std::max({joints.x, joints.y, joints.z, joints.w});
            if (largest >= jointCount)
                context.Fail("mesh " + std::to_string(node.mesh) + " uses joint " + std::to_string(largest) +
                             ", but skin " + std::to_string(node.skin) + " of node " + std::to_string(i) + " has " +
                             std::to_string(jointCount) + " joints");
        }
    }
}

} // namespace Lumek::Gltf
