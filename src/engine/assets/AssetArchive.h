#pragma once
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/assets/ImportedModel.h"
#include "engine/core/EngineObject.h"

namespace Lumek {

class AnimationClip;
class SceneObject;
class TextAsset;
class Texture2D;
class ZipArchive;

// Named assets in a zip container opened from bytes in memory. Entry names
// give the asset's name and kind:
//   <name>.glb / .gltf   a scene template; its animations are clips named by
//                        their glTF animation names
//   <name>.txt / .json   a text asset
//   <name>.png / .jpg    a texture
// Each entry is parsed at most once, when an asset of it is first asked for,
// and what it gave is kept until the archive is unloaded. Failures of the
// container or an entry are FormatExceptions naming the archive (and the entry).
class AssetArchive final : public EngineObject {
public:
    // Throws FormatException naming `nameForErrors` when the bytes are no
    // zip container.
    static std::shared_ptr<AssetArchive> LoadFromMemory(std::vector<std::uint8_t> bytes,
                                                        const std::string& nameForErrors);
    ~AssetArchive() override;

    // The asset `name` of kind T: SceneObject (the template itself, to be
    // copied with SceneObject::Instantiate), TextAsset, AnimationClip (a clip
    // of that name from any model of the archive, <name>.glb looked at first;
    // a broken model is reported only when no other model has the clip) or
    // Texture2D. Null when the archive holds no such asset. Throws
    // InvalidOperationException once the archive is unloaded.
    template <class T>
    std::shared_ptr<T> LoadAsset(const std::string& name) {
        if constexpr (std::is_same_v<T, SceneObject>) return LoadSceneObject(name);
        else if constexpr (std::is_same_v<T, TextAsset>) return LoadTextAsset(name);
        else if constexpr (std::is_same_v<T, AnimationClip>) return LoadAnimationClip(name);
        else if constexpr (std::is_same_v<T, Texture2D>) return LoadTexture(name);
        else static_assert(!std::is_same_v<T, T>, "An asset archive holds scene objects, text assets, clips and textures");
    }

    // The entry names of every asset, in the order the archive stores them.
    std::vector<std::string> GetAllAssetNames() const;

    // Closes the archive. With unloadAllLoadedObjects, every asset taken out
    // of it is destroyed too (templates with their meshes, materials and
    // textures, clips, text assets): references to them read as absent.
    // Without, they live on for whoever holds them.
    void Unload(bool unloadAllLoadedObjects);

protected:
    void OnDestroyObject() override;

private:
    AssetArchive(std::unique_ptr<ZipArchive> zip, const std::string& name);

    std::shared_ptr<SceneObject> LoadSceneObject(const std::string& name);
    std::shared_ptr<TextAsset> LoadTextAsset(const std::string& name);
    std::shared_ptr<AnimationClip> LoadAnimationClip(const std::string& name);
    std::shared_ptr<Texture2D> LoadTexture(const std::string& name);

    const ImportedModel& Model(const std::string& entry);
    // Runs `parse` for `entry` unless it failed before, in which case that
    // failure is thrown again: an entry is parsed at most once.
    template <class F>
    decltype(auto) ParseOnce(const std::string& entry, F&& parse);
    std::vector<std::uint8_t> ReadEntry(const std::string& entry) const;
    const ZipArchive& Open() const;

    // Asset name to entry name, per kind, the preferred extension winning.
    struct Index {
        std::map<std::string, std::string> models, texts, pictures;
        std::vector<std::string> modelEntries;  // archive order
        std::vector<std::string> assetEntries;  // archive order
    };
    std::unique_ptr<ZipArchive> _zip;
    Index _index;
    std::map<std::string, std::exception_ptr> _failures;
    std::map<std::string, ImportedModel> _models;
    std::map<std::string, std::shared_ptr<TextAsset>> _texts;
    std::map<std::string, std::shared_ptr<Texture2D>> _textures;
};

}  // namespace Lumek
