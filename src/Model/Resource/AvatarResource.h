#pragma once
#include <cstddef>
#include <optional>
#include <string>

#include "engine/core/Object.h"

namespace LumekAvatar::Model::Resource {

// A plain resource: the scene object of the archive <id>.assetbundle and the
// place it goes on the avatar, a bone name or "skin". Records compare by value
// so that a descriptor loaded for a command finds its equal among those the
// avatar already holds.
class AvatarResource : public Lumek::Object {
public:
    std::optional<std::string> id;
    std::optional<std::string> attach;

    AvatarResource() = default;
    AvatarResource(std::optional<std::string> id, std::optional<std::string> attach);

    // Equal to any resource record (of this class or a derived one) with the
    // same id. A derived class may be stricter, so the relation is one-sided:
    // a plain resource accepts a mesh resource of its id, not the reverse.
    bool Equals(const Lumek::Object* other) const override;
    // The hash of the id; an absent id hashes as the empty text.
    std::size_t GetHashCode() const override;
    // "id: a, attach: skin"; an absent text prints as nothing.
    std::string ToString() const override;

    template <class V>
    void VisitFields(V& v) {
        v("id", id);
        v("attach", attach);
    }
};

}  // namespace LumekAvatar::Model::Resource
