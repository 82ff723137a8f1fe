/*
 * Builds animation records and their text form. Neither constructor sets the clip, which stays
 * null until Load fills it in, and the text does not show it.
 */
#include "Model/Resource/AvatarAnimation.h"

#include <utility>

#include "util/Utils.h"

namespace LumekAvatar::Model::Resource {

AvatarAnimation::AvatarAnimation(std::optional<std::string> id) : AvatarAnimation(std::move(id), {}) {}

AvatarAnimation::AvatarAnimation(std::optional<std::string> id, std::vector<std::shared_ptr<AvatarResource>> objects)
    : id(std::move(id)), objects(std::move(objects)) {}

std::string AvatarAnimation::ToString() const {
    return "id: " + id.value_or("") + ", objects: " + Utils::Dump(objects);
}

}  // namespace LumekAvatar::Model::Resource
