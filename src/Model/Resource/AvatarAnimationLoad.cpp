#include "Model/Resource/AvatarAnimation.h"
#include "Model/Resource/DescriptorDocument.h"
#include "engine/anim/AnimationClip.h"
#include "engine/assets/AssetArchive.h"
#include "engine/assets/TextAsset.h"
#include "loader/ResourceLoader.h"

namespace LumekAvatar::Model::Resource {

std::shared_ptr<AvatarAnimation> AvatarAnimation::Load(const std::string& id) {
    const std::string file = id + ".assetbundle";
    // The reference taken here is given back when the avatar unloads the
    // clip, or at once when the descriptor or the clip cannot be read.
    return ResourceLoader::LoadFromAssetArchive(file, id, [&](const std::shared_ptr<Lumek::AssetArchive>& archive) {
        const auto text = archive->LoadAsset<Lumek::TextAsset>(id);
        if (!text) throw Lumek::FileNotFoundException(file + " holds no text asset named " + id);
        auto animation = DescriptorDocument::Read<AvatarAnimation>(text->text, file + " (text asset " + id + ")");
        animation->clip = archive->LoadAsset<Lumek::AnimationClip>(id);
        return animation;
    });
}

}  // namespace LumekAvatar::Model::Resource
