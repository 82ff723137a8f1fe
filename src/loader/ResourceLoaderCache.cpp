// The archive cache of ResourceLoader: one open archive per resolved path,
// shared by reference count, and the scene objects copied out of them.
#include <algorithm>
#include <exception>

#include "engine/anim/AnimationClip.h"
#include "engine/assets/AssetArchive.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneObject.h"
#include "loader/ResourceLoader.h"

namespace LumekAvatar {

using Lumek::Log;
using Lumek::SceneObject;

std::unordered_map<std::string, ResourceLoader::ReferenceCountWrapper<std::shared_ptr<Lumek::AssetArchive>>>
    ResourceLoader::ReferenceCountByPath;

namespace {

constexpr const char* ArchiveExtension = ".assetbundle";

// The main textures of the archive templates that copies were made from.
// They are stored assets of an open archive, shared by the template and
// every copy, so destroying one copy must not take them along; they go when
// their archive is unloaded.
std::vector<std::weak_ptr<Lumek::Texture>> storedTextures;

bool IsStored(const Lumek::Texture* texture) {
    return std::any_of(storedTextures.begin(), storedTextures.end(),
                       [&](const auto& stored) { return stored.lock().get() == texture; });
}

void RememberStoredTextures(const SceneObject& original) {
    std::erase_if(storedTextures, [](const auto& stored) {
        const auto texture = stored.lock();
        return !texture || texture->IsDestroyed();
    });
    for (const auto* renderer : original.GetComponentsInChildren<Lumek::Renderer>(true))
        for (const auto& material : renderer->sharedMaterials)
            if (material && material->mainTexture && !IsStored(material->mainTexture.get()))
                storedTextures.push_back(material->mainTexture);
}

}  // namespace

std::shared_ptr<Lumek::AssetArchive> ResourceLoader::LoadAssetArchive(const std::string& path) {
    const std::string resolved = ResolvePath(path);
    auto entry = ReferenceCountByPath.find(resolved);
    Log::InfoFormat("Load AssetArchive path={0}, cached={1}", resolved, entry != ReferenceCountByPath.end());
    if (entry != ReferenceCountByPath.end()) {
        Log::InfoFormat(" >> AssetArchive Loaded path={0}, count={1}", resolved, entry->second.Count());
    } else {
        auto bytes = LoadFileAsBytes(path, false);
        std::shared_ptr<Lumek::AssetArchive> archive;
        try {
            archive = Lumek::AssetArchive::LoadFromMemory(std::move(bytes), resolved);
        } catch (const std::exception&) {
            // The archive's own failure stays reachable as the nested exception.
            std::throw_with_nested(Lumek::Exception("Failed loading AssetArchive from " + resolved));
        }
        entry = ReferenceCountByPath
                    .emplace(resolved, ReferenceCountWrapper<std::shared_ptr<Lumek::AssetArchive>>(std::move(archive)))
                    .first;
    }
    return entry->second.Data();
}

std::shared_ptr<SceneObject> ResourceLoader::LoadSceneObject(const std::string& name) {
    return LoadSceneObject(name + ArchiveExtension, name);
}

std::shared_ptr<SceneObject> ResourceLoader::LoadSceneObject(const std::string& path, const std::string& name) {
    Log::InfoFormat("Load SceneObject path={0}, name={1}", path, name);
    return LoadFromAssetArchive(path, name, [&](const std::shared_ptr<Lumek::AssetArchive>& archive) {
        const auto original = archive->LoadAsset<SceneObject>(name);
        if (!original) throw Lumek::ArgumentException("The asset archive " + path + " holds no scene object " + name);
        RememberStoredTextures(*original);
        return SceneObject::Instantiate(*original);
    });
}

std::shared_ptr<Lumek::AnimationClip> ResourceLoader::LoadAnimationClip(const std::string& path,
                                                                        const std::string& name) {
    Log::InfoFormat("Load AnimationClip: path={0}, name={1}", path, name);
    return LoadFromAssetArchive(path, name, [&](const std::shared_ptr<Lumek::AssetArchive>& archive) {
        return archive->LoadAsset<Lumek::AnimationClip>(name);
    });
}

void ResourceLoader::UnloadSceneObject(const std::string& name) {
    const std::string resolved = ResolvePath(name + ArchiveExtension);
    Log::InfoFormat("Unload SceneObject path={0}, name={1}", resolved, name);
    Release(resolved, name);
}

void ResourceLoader::GiveBackAfterFailedLoad(const std::string& path, const std::string& name) {
    const std::string resolved = ResolvePath(path);
    Log::InfoFormat("Failed loading {0} from AssetArchive path={1}", name, resolved);
    Release(resolved, name);
}

void ResourceLoader::Release(const std::string& resolved, const std::string& name) {
    const auto entry = ReferenceCountByPath.find(resolved);
    if (entry == ReferenceCountByPath.end()) return;
    if (!entry->second.Release()) {
        Log::InfoFormat("> SceneObject path={0}, name={1} still be occupied by {2} references", resolved, name,
                        entry->second.Count());
        return;
    }
    // The entry is dropped, so reading its archive through Data() leaves no count behind.
    const auto archive = entry->second.Data();
    ReferenceCountByPath.erase(entry);
    archive->Unload(true);
    Log::InfoFormat(">>> SceneObject path={0}, name={1} unloaded.", resolved, name);
}

std::optional<std::int32_t> ResourceLoader::ReferenceCount(const std::string& path) {
    const auto entry = ReferenceCountByPath.find(ResolvePath(path));
    if (entry == ReferenceCountByPath.end()) return std::nullopt;
    return entry->second.Count();
}

namespace {

// Textures made for one copy (by LoadTexture, for instance) go with the
// copy; an open archive's own textures stay with the archive.
template <class R>
void DestroyOwnMainTextures(const SceneObject& target) {
    for (auto* renderer : target.GetComponentsInChildren<R>()) {
        // An own instance starts as a copy of the shared material with the
        // same texture, so a renderer without one need not make one here.
        const auto material = renderer->HasOwnMaterial(0) ? renderer->material() : renderer->sharedMaterial();
        if (!material || !material->LiveMainTexture() || IsStored(material->mainTexture.get())) continue;
        Lumek::EngineObject::DestroyImmediate(material->mainTexture);
    }
}

}  // namespace

void ResourceLoader::DestroySceneObject(const Lumek::Ref<SceneObject>& target) {
    const auto object = target.Lock();
    if (!object) return;
    DestroyOwnMainTextures<Lumek::MeshRenderer>(*object);
    DestroyOwnMainTextures<Lumek::SkinnedMeshRenderer>(*object);
    Lumek::EngineObject::DestroyImmediate(object);
}

}  // namespace LumekAvatar
