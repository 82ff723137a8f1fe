#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Model/Resource/AvatarResource.h"
#include "engine/core/Object.h"

namespace Lumek {
class AnimationClip;
}

namespace LumekAvatar::Model::Resource {

// An animation: the clip added to the animation player under `id`, and the
// plain resources (props) attached while it is current. The clip is not part
// of the document; loading sets it from the animation's archive. Records
// compare by identity.
class AvatarAnimation : public Lumek::Object {
public:
    std::optional<std::string> id;
    std::vector<std::shared_ptr<AvatarResource>> objects;
    std::shared_ptr<Lumek::AnimationClip> clip;

    AvatarAnimation() = default;
    explicit AvatarAnimation(std::optional<std::string> id);
    AvatarAnimation(std::optional<std::string> id, std::vector<std::shared_ptr<AvatarResource>> objects);

    // A new animation read from the text asset <id> of the archive
    // <id>.assetbundle, with the archive's clip <id> (absent when it has
    // none). Takes one reference of the archive.
    static std::shared_ptr<AvatarAnimation> Load(const std::string& id);

    // "id: wave, objects: " + the dump of the objects.
    std::string ToString() const override;

    template <class V>
    void VisitFields(V& v) {
        v("id", id);
        v("objects", objects);
    }
};

}  // namespace LumekAvatar::Model::Resource
