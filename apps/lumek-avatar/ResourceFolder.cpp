/*
 * Reads files of one directory, decrypting them when a key is set, and unpacks asset archives into
 * models, texts and clips. OpenArchive goes through Read, so archives are decrypted the same way
 * as single files. Clips are pointers into the models of the same Archive, so those models must
 * stay unchanged for as long as the archive is cached.
 */
#include "ResourceFolder.h"

#include <algorithm>
#include <filesystem>

#include "PlayerModel.h"
#include "engine/assets/ZipArchive.h"
#include "engine/platform/Files.h"
#include "loader/AES.h"

namespace LumekCli {

namespace fs = std::filesystem;

ResourceFolder::ResourceFolder(std::string directory, std::string key)
    : _directory(std::move(directory)), _key(std::move(key)) {}

std::vector<std::string> ResourceFolder::FileNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(_directory))
        if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    // directory_iterator promises no order; sorting makes the listing repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

bool ResourceFolder::Exists(const std::string& name) const {
    return Lumek::Files::Exists(Lumek::Files::Combine(_directory, name));
}

ResourceFolder::Bytes ResourceFolder::Read(const std::string& name) const {
    Bytes bytes = Lumek::Files::ReadAllBytes(Lumek::Files::Combine(_directory, name));
    if (_key.empty()) return bytes;
    return LumekAvatar::AES::Decrypt(bytes, _key, Lumek::Crypto::Padding::Zeros);
}

const ResourceFolder::Archive* ResourceFolder::OpenArchive(const std::string& name) {
    // A cached archive is returned without a look at the disk. A missing one is not cached, so the
    // next call looks for it again.
    if (auto found = _archives.find(name); found != _archives.end()) return found->second.get();
    const std::string file = name + ".assetbundle";
    if (!Exists(file)) return nullptr;
    auto archive = std::make_unique<Archive>();
    const auto zip = Lumek::ZipArchive::Open(Read(file));
    for (const std::string& entry : zip->EntryNames()) {
        const fs::path path(entry);
        const std::string asset = path.stem().string();
        const std::string extension = path.extension().string();
        try {
            if (extension == ".glb" || extension == ".gltf") {
                // emplace keeps the first entry of a name: a/hat.glb and b/hat.glb both give
                // "hat", and the second is dropped.
                archive->objects.emplace(asset, LoadModel(entry, zip->Read(entry)));
            } else if (extension == ".txt" || extension == ".json") {
                const Bytes text = zip->Read(entry);
                archive->texts.emplace(asset, std::string(text.begin(), text.end()));
            }
        } catch (const std::exception& failure) {
            // A broken asset is noted and the others still load.
            archive->failures.push_back(failure.what());
        }
    }
    for (const auto& [asset, model] : archive->objects)
        for (const auto& clip : model.animations) archive->clips.emplace(clip.name, &clip);
    return _archives.emplace(name, std::move(archive)).first->second.get();
}

}  // namespace LumekCli
