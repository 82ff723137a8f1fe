/*
 * Runs the steps of the glTF reader in order, from raw bytes to a finished ModelData; an error in
 * a step leaves by exception, so no partly filled model is returned.
 */
#include "engine/assets/GltfReader.h"

#include "engine/assets/GltfAccessors.h"
#include "engine/assets/GltfAnimations.h"
#include "engine/assets/GltfContainer.h"
#include "engine/assets/GltfMaterials.h"
#include "engine/assets/GltfMeshes.h"
#include "engine/assets/GltfNodes.h"
#include "engine/assets/GltfParser.h"
#include "engine/assets/GltfSkins.h"

namespace Lumek {

ModelData ReadGltf(std::span<const std::uint8_t> bytes, const std::string& nameForErrors)
{
    const Gltf::GltfContainer container = Gltf::SplitGltfContainer(bytes, nameForErrors);
    const tinygltf::Model gltf = Gltf::ParseGltf(container, nameForErrors);
    // The context keeps references to gltf and nameForErrors, so both must outlive it. The one
    // context is shared by all steps, which makes its data budget count for the whole model.
    Gltf::GltfContext context(gltf, nameForErrors);
    Gltf::GltfAccessors accessors(context);

    ModelData model;
    model.pictures = Gltf::ReadPictures(context, accessors);
    model.materials = Gltf::ReadMaterials(context);
    model.meshes = Gltf::ReadMeshes(context, accessors);
    model.skins = Gltf::ReadSkins(context, accessors);
    model.nodes = Gltf::ReadNodes(context);
    // Needs the parent links that ReadNodes has just set.
    model.roots = Gltf::ReadRoots(context, model.nodes);
    Gltf::CheckSkinnedMeshes(context, model);
    model.animations = Gltf::ReadAnimations(context, accessors);
    return model;
}

} // namespace Lumek
