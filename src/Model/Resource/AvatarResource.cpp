/*
 * Gives plain resources their equality, hash and text, all resting on the id; attach shows only in
 * the text.
 */
#include "Model/Resource/AvatarResource.h"

#include <functional>
#include <utility>

namespace LumekAvatar::Model::Resource {

AvatarResource::AvatarResource(std::optional<std::string> id, std::optional<std::string> attach)
    : id(std::move(id)), attach(std::move(attach)) {}

bool AvatarResource::Equals(const Lumek::Object* other) const {
    if (other == this) return true;
    const auto* resource = dynamic_cast<const AvatarResource*>(other);
    // A null or foreign object fails the cast and is unequal. Two absent ids are equal, but an
    // absent id and an empty one are not, though they hash alike.
    return resource && resource->id == id;
}

std::size_t AvatarResource::GetHashCode() const { return std::hash<std::string>{}(id.value_or("")); }

std::string AvatarResource::ToString() const { return "id: " + id.value_or("") + ", attach: " + attach.value_or(""); }

}  // namespace LumekAvatar::Model::Resource
