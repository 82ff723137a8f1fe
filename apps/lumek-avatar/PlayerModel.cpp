/*
 * Parses a model, then imports it once to bring out errors and destroys the result, returning the
 * data.
 */
#include "PlayerModel.h"

#include "engine/assets/GltfReader.h"
#include "engine/assets/ModelImporter.h"

namespace LumekCli {

Lumek::ModelData LoadModel(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    Lumek::ModelData model = Lumek::ReadGltf(bytes, name);
    Lumek::ModelImporter::Import(model, name).DestroyAll();
    return model;
}

}  // namespace LumekCli
