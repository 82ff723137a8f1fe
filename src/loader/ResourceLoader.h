#pragma once
#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"
#include "loader/MemoryStream.h"
#include "loader/ReferenceCountWrapper.h"
#include "loader/SecretSetting.h"

namespace Lumek {
class AnimationClip;
class AssetArchive;
class SceneObject;
class Texture2D;
}  // namespace Lumek

namespace LumekAvatar {

// The module's one gateway to resource files: the resource directory and the
// decryption key, path resolution, reading files as text, bytes or an
// in-memory stream (decrypting text and bytes while a key is set), textures
// from pictures, and the reference-counted cache of open asset archives with
// the scene objects copied out of them. Process-wide; main thread only.
class ResourceLoader {
public:
    template <class T>
    using ReferenceCountWrapper = ::LumekAvatar::ReferenceCountWrapper<T>;

    ResourceLoader() = delete;

    // Relative resource paths are joined to this directory. Stored as given.
    static std::optional<std::string> ResourceDirectory;
    // Resource files are stored encrypted under this key unless it is absent
    // or empty. Never written to the log.
    static SecretSetting decryptionKey;

    // The file's content as std::string (text), std::vector<std::uint8_t>
    // (bytes) or MemoryStream. Any other T is a NotSupportedException "Not
    // support <type>", after the check that the file exists.
    template <class T>
    static T LoadFile(const std::string& path, bool isAbsolutePath) {
        return std::any_cast<T>(LoadFile(path, typeid(T), isAbsolutePath));
    }
    static std::vector<std::uint8_t> LoadFileAsBytes(const std::string& path, bool isAbsolutePath);
    // A new texture holding the decoded picture. Bytes that are no picture
    // give the 2x2 placeholder, not a failure; a missing file does fail.
    static std::shared_ptr<Lumek::Texture2D> LoadTexture(const std::string& path, bool isAbsolutePath);

    // The archive at `path`, opened once per resolved path and shared; every
    // call takes one reference.
    static std::shared_ptr<Lumek::AssetArchive> LoadAssetArchive(const std::string& path);
    // What `load` takes out of the archive at `path` (as LoadAssetArchive,
    // one reference). Should `load` fail, the reference is given back before
    // the failure goes on, so an archive that nothing else holds is closed
    // and a repaired file is read afresh next time. `name` is for the log.
    template <class Load>
    static auto LoadFromAssetArchive(const std::string& path, const std::string& name, Load&& load) {
        const auto archive = LoadAssetArchive(path);
        try {
            return load(archive);
        } catch (...) {
            GiveBackAfterFailedLoad(path, name);
            throw;
        }
    }
    // A new copy, owned by the caller, of the scene object `name` from the
    // archive `name`.assetbundle, or from the archive at `path`. Takes one
    // reference of the archive.
    static std::shared_ptr<Lumek::SceneObject> LoadSceneObject(const std::string& name);
    static std::shared_ptr<Lumek::SceneObject> LoadSceneObject(const std::string& path, const std::string& name);
    // The clip `name` of the archive at `path`. Takes one reference.
    static std::shared_ptr<Lumek::AnimationClip> LoadAnimationClip(const std::string& path, const std::string& name);
    // Gives back one reference of the archive `name`.assetbundle; the last
    // one closes the archive together with every asset taken from it.
    static void UnloadSceneObject(const std::string& name);
    // Destroys a copy at once, with the main textures of its renderers' own
    // materials. An absent target is ignored.
    static void DestroySceneObject(const Lumek::Ref<Lumek::SceneObject>& target);

    // References held on the archive that `path` resolves to; none when the
    // cache has no entry for it.
    static std::optional<std::int32_t> ReferenceCount(const std::string& path);

private:
    // The name shown for a requested result kind in log lines and messages.
    static std::string KindName(const std::type_info& type);
    static std::any LoadFile(const std::string& path, const std::type_info& type, bool isAbsolutePath);
    static std::string ReadText(const std::string& resolvedPath);
    // `data` decrypted under the current key, or `data` itself without a key
    // or when decryption fails (the failure is logged).
    static std::vector<std::uint8_t> Decrypt(std::vector<std::uint8_t> data);
    static bool HasKey();
    // `path` joined to ResourceDirectory; ArgumentException while it is absent.
    static std::string ResolvePath(const std::string& path);
    static void GiveBackAfterFailedLoad(const std::string& path, const std::string& name);
    // Gives back one reference of the cached archive at `resolved`, closing
    // it with the last one.
    static void Release(const std::string& resolved, const std::string& name);

    static std::unordered_map<std::string, ReferenceCountWrapper<std::shared_ptr<Lumek::AssetArchive>>>
        ReferenceCountByPath;
};

}  // namespace LumekAvatar
