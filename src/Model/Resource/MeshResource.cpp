/*
 * Narrows the equality of plain resources to id and mesh together, and hashes the same two values
 * so that equal mesh resources hash alike.
 */
#include "Model/Resource/MeshResource.h"

#include <functional>
#include <utility>

#include "engine/core/Format.h"

namespace LumekAvatar::Model::Resource {

MeshResource::MeshResource(std::optional<std::string> id, std::optional<std::string> attach, std::int32_t type,
                           std::optional<std::string> mesh)
    : AvatarResource(std::move(id), std::move(attach)), type(type), mesh(std::move(mesh)) {}

bool MeshResource::Equals(const Lumek::Object* other) const {
    // The base settles the id; the cast below then turns away a plain resource, which has no mesh
    // to compare.
    if (!AvatarResource::Equals(other)) return false;
    const auto* resource = dynamic_cast<const MeshResource*>(other);
    return resource && resource->mesh == mesh;
}

std::size_t MeshResource::GetHashCode() const {
    // Id "a" with mesh "m" hashes the text "a:m".
    return std::hash<std::string>{}(id.value_or("") + ":" + mesh.value_or(""));
}

std::string MeshResource::ToString() const {
    return Lumek::Format("{0}, type: {1}, mesh: {2}", AvatarResource::ToString(), type, mesh);
}

}  // namespace LumekAvatar::Model::Resource
