/*
 * Loads resource objects, fixes them to the avatar and takes them off again. A loaded object
 * passes through AttachLoaded, which hangs it on a bone or binds it to the skin and records it
 * under its descriptor in the component list. The archive reference taken by the load is given
 * back once, by DetachComponent for a recorded object or by Discard for one that was not. Bone
 * names are looked up in the map filled by Awake, so that must have run first.
 */
#include <exception>
#include <functional>

#include "avatar/Avatar.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "loader/ResourceLoader.h"
#include "util/Utils.h"

namespace LumekAvatar {

using Lumek::Log;
using Lumek::SceneObject;

// The accessory and its objects are recorded under separate descriptors; DetachComponent goes
// through the same object list to remove them.
void Avatar::AttachAccessory(const std::shared_ptr<AvatarAccessory>& accessory) {
    AttachMeshTexture(accessory);
    for (const auto& object : accessory->objects) AttachMeshTexture(object);
}

void Avatar::AttachMeshTexture(const std::shared_ptr<MeshResource>& resource) {
    const auto object = ResourceLoader::LoadSceneObject(resource->mesh.value_or(""));
    // The mesh names the archive, the id names the picture. If the picture fails to load after the
    // object was recorded, the object stays on the avatar and the exception goes on to the caller.
    AttachLoaded(object, resource, false, [&] { ApplyMeshTexture(*object, *resource); });
}

void Avatar::AttachComponent(const std::shared_ptr<AvatarResource>& resource) {
    const auto object = ResourceLoader::LoadSceneObject(resource->id.value_or(""));
    // Duplicates are allowed because an animation may list the same prop several times; each gets
    // its own object under the one key.
    AttachLoaded(object, resource, true, {});
}

void Avatar::AttachLoaded(const std::shared_ptr<SceneObject>& object, const std::shared_ptr<AvatarResource>& resource,
                          bool allowDuplicate, const std::function<void()>& then) {
    // Tells who has to give the archive reference back. Once true, the component list has the
    // object, and discarding it as well would release the reference twice.
    bool attached = false;
    try {
        attached = AttachComponent(*object, resource, allowDuplicate);
        if (then) then();
    } catch (...) {
        if (!attached) Discard(object, *resource);
        throw;
    }
    if (!attached) Discard(object, *resource);
}

bool Avatar::AttachComponent(SceneObject& target, const std::shared_ptr<AvatarResource>& resource,
                             bool allowDuplicate) {
    // A repeated descriptor is only logged; the object is still attached and joins the others
    // under that key.
    if (!allowDuplicate && _componentsByRes.ContainsKey(resource))
        Log::ErrorFormat(" >> AttachComponent: {0} >> contained!!", resource);
    const std::string attach = resource->attach.value_or("");
    const bool attached = attach == "skin" ? AttachComponentOnSkin(target) : AttachComponentOnBone(target, attach);
    if (!attached) return false;
    // Recorded only after the attachment succeeded, so a false return or an exception before this
    // leaves no entry behind.
    _componentsByRes.Add(resource, ObjectRef(&target));
    Log::InfoFormat(" >> Component attached: {0}", resource);
    return true;
}

bool Avatar::AttachComponentOnBone(SceneObject& target, const std::string& boneName) {
    const auto bone = _boneByName.find(boneName);
    // An unknown bone leaves the object untouched; AttachLoaded then discards it.
    if (bone == _boneByName.end()) return false;
    Lumek::Transform& transform = target.GetTransform();
    transform.SetParent(&bone->second->GetTransform(), true);
    // These values are relative to the bone, so they must follow SetParent. They replace the kept
    // world placement and put the object exactly at the bone's origin.
    transform.SetLocalScale(glm::vec3(1.0f));
    transform.SetLocalEulerAngles(glm::vec3(0.0f));
    transform.SetLocalPosition(glm::vec3(0.0f));
    ApplyShaders(target);
    Log::Info("  > AttachComponentOnBone: " + target.Name() + " on " + boneName);
    return true;
}

bool Avatar::AttachComponentOnSkin(SceneObject& target) {
    // The skinned meshes are driven by the avatar's bones of the same names
    // from now on; the object's own bones stay where they are, unused.
    for (auto* renderer : target.GetComponentsInChildren<Lumek::SkinnedMeshRenderer>()) {
        // Same size and order as the old list, because the mesh's skin weights refer to bones by
        // index. A name the avatar does not have leaves its slot empty instead of shifting the
        // later ones.
        std::vector<ObjectRef> bones(renderer->bones.size());
        for (std::size_t i = 0; i < bones.size(); ++i) {
            const ObjectRef& own = renderer->bones[i];
            if (!own)
                throw Lumek::NullReferenceException("AttachComponentOnSkin: bone " + std::to_string(i) + " of " +
                                                    renderer->Name() + " is missing");
            if (const auto found = _boneByName.find(own->Name()); found != _boneByName.end()) bones[i] = found->second;
        }
        renderer->bones = std::move(bones);
    }
    Lumek::Transform& transform = target.GetTransform();
    // Set before parenting, unlike on a bone, so the numbers do not count from the container. For
    // an object without a parent and an unturned, unscaled container at (5, 0, 0), the local
    // position ends as (-5, 0, 10).
    transform.SetLocalEulerAngles(glm::vec3(0.0f));
    transform.SetLocalPosition(glm::vec3(0.0f, 0.0f, 10.0f));
    transform.SetParent(&GetTransform(), true);
    ApplyShaders(target);
    Log::Info("  > AttachComponentOnSkin: " + target.Name());
    return true;
}

void Avatar::ApplyShaders(SceneObject& target) {
    // Materials out of an archive name their shaders; bind them to the
    // player's own shaders of those names.
    for (const auto& material : OwnMaterials(target))
        if (material->shader) material->shader = Lumek::Shader::Find(material->shader->Name());
}

void Avatar::ApplyMeshTexture(SceneObject& target, const MeshResource& resource) {
    const std::string id = resource.id.value_or("");
    // The picture is loaded before a material is touched. If the .jpg fails too, its exception
    // leaves the materials as they were.
    std::shared_ptr<Lumek::Texture2D> texture;
    try {
        texture = ResourceLoader::LoadTexture(id + ".png", false);
    } catch (const std::exception& failure) {
        Log::Warning("Failed loading texture with " + id + ".png. try to load " + id +
                     ".jpg instead.\nexception: " + failure.what());
        texture = ResourceLoader::LoadTexture(id + ".jpg", false);
    }
    Log::InfoFormat("UpdateMeshTexture: {0} with {1}x{2}", target.Name(), texture->width(), texture->height());
    for (const auto& material : OwnMaterials(target)) material->mainTexture = texture;
}

std::vector<std::shared_ptr<Lumek::Material>> Avatar::OwnMaterials(SceneObject& root) {
    std::vector<std::shared_ptr<Lumek::Material>> materials;
    const auto collect = [&](Lumek::Renderer* renderer) {
        // Renderers without a material are left out, so callers can use the entries without a null
        // check.
        if (auto material = renderer->material()) materials.push_back(std::move(material));
    };
    for (auto* renderer : root.GetComponentsInChildren<Lumek::MeshRenderer>()) collect(renderer);
    for (auto* renderer : root.GetComponentsInChildren<Lumek::SkinnedMeshRenderer>()) collect(renderer);
    return materials;
}

void Avatar::DetachComponent(const std::shared_ptr<AvatarResource>& resource) {
    Log::InfoFormat("DetachComponent: {0}", resource);
    // Also ends repeated calls: for a prop listed three times, the first call removes all three
    // objects and the next two return here.
    if (!_componentsByRes.ContainsKey(resource)) return;
    if (const auto* accessory = dynamic_cast<const AvatarAccessory*>(resource.get());
        accessory && !accessory->objects.empty()) {
        Log::InfoFormat(" ... detach {0} children in {1})", accessory->objects.size(), resource);
        for (const auto& object : accessory->objects) DetachComponent(object);
    }
    // An object of the accessory equal to the accessory itself has taken
    // the entry with it; its references are given back already.
    std::shared_ptr<std::vector<ObjectRef>> entry;
    if (!_componentsByRes.TryGetValue(resource, entry)) return;
    const std::vector<ObjectRef> objects = *entry;
    Log::Info(" >> Component detached: (" + Utils::Dump(objects) + ")");
    const std::string archive = ArchiveName(*resource);
    for (const auto& object : objects) {
        // One release per object, matching one load each: three objects under the key give back
        // three references.
        ResourceLoader::UnloadSceneObject(archive);
        ResourceLoader::DestroySceneObject(object);
    }
    _componentsByRes.Remove(resource);
}

std::string Avatar::ArchiveName(const AvatarResource& resource) {
    // Has to match the name used for loading, including the empty text for an absent value, or
    // another archive's count would drop.
    if (const auto* mesh = dynamic_cast<const MeshResource*>(&resource)) return mesh->mesh.value_or("");
    return resource.id.value_or("");
}

void Avatar::Discard(const ObjectRef& target, const AvatarResource& resource) {
    const auto object = target.Lock();
    Log::Info("  > Not attached, discarded: " + (object ? object->Name() : std::string()) +
              " (attach: " + resource.attach.value_or("") + ")");
    // The reference is owed even if the object itself is already gone, in which case only the
    // logged name is empty.
    ResourceLoader::UnloadSceneObject(ArchiveName(resource));
    ResourceLoader::DestroySceneObject(target);
}

}  // namespace LumekAvatar
