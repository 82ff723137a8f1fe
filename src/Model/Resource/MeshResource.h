#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "Model/Resource/AvatarResource.h"

namespace LumekAvatar::Model::Resource {

// A resource whose scene object carries a mesh: the object comes from the
// archive <mesh>.assetbundle, its picture from <id>.png (or .jpg), and `type`
// is its accessory type code.
class MeshResource : public AvatarResource {
public:
    // Accessory type codes; the exclusivity table is written in them. A
    // descriptor may carry any other code.
    static constexpr std::int32_t TypeHead = 10;
    static constexpr std::int32_t TypeHeadSpecial = 11;
    static constexpr std::int32_t TypeBody = 20;
    static constexpr std::int32_t TypeSuit = 21;
    static constexpr std::int32_t TypeGlass = 30;

    std::int32_t type = 0;
    std::optional<std::string> mesh;

    MeshResource() = default;
    MeshResource(std::optional<std::string> id, std::optional<std::string> attach, std::int32_t type,
                 std::optional<std::string> mesh);

    // Equal to a mesh resource (or accessory) with the same id and mesh;
    // `attach`, `type` and an accessory's objects take no part.
    bool Equals(const Lumek::Object* other) const override;
    // The hash of id + ":" + mesh, absent parts as empty texts.
    std::size_t GetHashCode() const override;
    // "id: a, attach: skin, type: 10, mesh: m".
    std::string ToString() const override;

    template <class V>
    void VisitFields(V& v) {
        AvatarResource::VisitFields(v);
        v("type", type);
        v("mesh", mesh);
    }
};

}  // namespace LumekAvatar::Model::Resource
