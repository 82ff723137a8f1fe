/*
 * Holds the table of accessory types that cannot be worn together. SetAccessory uses a type's row
 * to choose what to take off, and ExcludesAny answers whether a present type conflicts with it.
 */
#include "avatar/ExclusivePolicy.h"

#include <array>

#include "Model/Resource/MeshResource.h"

namespace LumekAvatar {

using Model::Resource::MeshResource;

const ExclusivePolicy& ExclusivePolicy::Instance() {
    static const ExclusivePolicy instance;
    return instance;
}

// Glasses exclude only the special head; a suit excludes both heads and the
// body but not glasses.
ExclusivePolicy::ExclusivePolicy() {
    constexpr std::int32_t Head = MeshResource::TypeHead, HeadSpecial = MeshResource::TypeHeadSpecial,
                           Body = MeshResource::TypeBody, Suit = MeshResource::TypeSuit,
                           Glass = MeshResource::TypeGlass;
    // Each row names its own type, which makes a new accessory replace one of the same type.
    // Exclusions are mutual, so a change to one row needs its counterpart: glass lists the special
    // head and the special head lists glass.
    const std::array<std::int32_t, 3> head{Head, HeadSpecial, Suit};
    const std::array<std::int32_t, 4> headSpecial{Head, HeadSpecial, Suit, Glass};
    const std::array<std::int32_t, 2> body{Body, Suit};
    const std::array<std::int32_t, 4> suit{Head, HeadSpecial, Body, Suit};
    const std::array<std::int32_t, 2> glass{HeadSpecial, Glass};
    _data.AddRange(Head, head);
    _data.AddRange(HeadSpecial, headSpecial);
    _data.AddRange(Body, body);
    _data.AddRange(Suit, suit);
    _data.AddRange(Glass, glass);
}

bool ExclusivePolicy::GetExclusiveTypes(std::int32_t type,
                                        std::shared_ptr<const std::vector<std::int32_t>>& exclusive) const {
    return _data.TryGetValue(type, exclusive);
}

bool ExclusivePolicy::ExcludesAny(std::int32_t target, const std::function<bool(std::int32_t)>& isPresent) const {
    std::shared_ptr<const std::vector<std::int32_t>> row;
    if (!_data.TryGetValue(target, row)) return false;
    // The own type does not count as a conflict: for glasses, a worn head and other glasses give
    // false, a worn special head gives true.
    for (std::int32_t code : *row)
        if (code != target && isPresent(code)) return true;
    return false;
}

}  // namespace LumekAvatar
