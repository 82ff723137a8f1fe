#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Model/Resource/MeshResource.h"

namespace LumekAvatar::Model::Resource {

// An accessory the host puts on by id: a mesh resource that brings further
// mesh resources, put on and taken off with it in list order. Only the
// accessory's own type counts; the objects' types are read and not used.
// Equality and hash are those of MeshResource.
class AvatarAccessory : public MeshResource {
public:
    std::vector<std::shared_ptr<MeshResource>> objects;

    AvatarAccessory() = default;
    AvatarAccessory(std::optional<std::string> id, std::optional<std::string> attach, std::int32_t type,
                    std::optional<std::string> mesh);
    AvatarAccessory(std::optional<std::string> id, std::optional<std::string> attach, std::int32_t type,
                    std::optional<std::string> mesh, std::vector<std::shared_ptr<MeshResource>> objects);

    // A new accessory read from <id>.json in the resource directory.
    static std::shared_ptr<AvatarAccessory> Load(const std::string& id);

    // The MeshResource text form + ", objects: " + the dump of the objects.
    std::string ToString() const override;

    template <class V>
    void VisitFields(V& v) {
        MeshResource::VisitFields(v);
        v("objects", objects);
    }
};

}  // namespace LumekAvatar::Model::Resource
