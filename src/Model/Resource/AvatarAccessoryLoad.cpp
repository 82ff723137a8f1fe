/*
 * Reads an accessory from its own JSON file.
 */
#include "Model/Resource/AvatarAccessory.h"
#include "Model/Resource/DescriptorDocument.h"
#include "loader/ResourceLoader.h"

namespace LumekAvatar::Model::Resource {

std::shared_ptr<AvatarAccessory> AvatarAccessory::Load(const std::string& id) {
    const std::string file = id + ".json";
    // The file name goes in twice: to find the text, and to head the message when the document is
    // rejected.
    return DescriptorDocument::Read<AvatarAccessory>(ResourceLoader::LoadFile<std::string>(file, false), file);
}

}  // namespace LumekAvatar::Model::Resource
