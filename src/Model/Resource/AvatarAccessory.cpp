/*
 * Builds accessories and extends the mesh resource text with the dump of their objects. The id,
 * attach, type and mesh are kept by the base class; only the list of objects is held here.
 */
#include "Model/Resource/AvatarAccessory.h"

#include <utility>

#include "util/Utils.h"

namespace LumekAvatar::Model::Resource {

AvatarAccessory::AvatarAccessory(std::optional<std::string> id, std::optional<std::string> attach, std::int32_t type,
                                 std::optional<std::string> mesh)
    : AvatarAccessory(std::move(id), std::move(attach), type, std::move(mesh), {}) {}

AvatarAccessory::AvatarAccessory(std::optional<std::string> id, std::optional<std::string> attach, std::int32_t type,
                                 std::optional<std::string> mesh, std::vector<std::shared_ptr<MeshResource>> objects)
    : MeshResource(std::move(id), std::move(attach), type, std::move(mesh)), objects(std::move(objects)) {}

std::string AvatarAccessory::ToString() const {
    return MeshResource::ToString() + ", objects: " + Utils::Dump(objects);
}

}  // namespace LumekAvatar::Model::Resource
