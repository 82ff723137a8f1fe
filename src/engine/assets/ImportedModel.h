#pragma once
#include <memory>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/EngineObject.h"
#include "engine/scene/SceneObject.h"

namespace Lumek {

// What importing one model made: a scene template (outside the scene, for
// SceneObject::Instantiate to copy), its animation clips, and the meshes,
// materials and textures the template's renderers share. Whoever keeps this
// keeps them alive; DestroyAll destroys every one of them.
struct ImportedModel {
    std::shared_ptr<SceneObject> root;
    std::vector<std::shared_ptr<AnimationClip>> clips;
    std::vector<std::shared_ptr<EngineObject>> assets;

    // The clip of that name, or null.
    std::shared_ptr<AnimationClip> FindClip(const std::string& name) const {
        for (const auto& clip : clips)
            if (clip->Name() == name) return clip;
        return nullptr;
    }

    void DestroyAll() const {
        EngineObject::DestroyImmediate(root);
        for (const auto& clip : clips) EngineObject::DestroyImmediate(clip);
        for (const auto& asset : assets) EngineObject::DestroyImmediate(asset);
    }
};

}  // namespace Lumek
