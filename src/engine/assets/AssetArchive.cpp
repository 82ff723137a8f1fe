/*
 * Serves named assets out of a zip held in memory. The constructor only sorts entry names into an
 * index. A load then finds the entry for a name, reads and parses it through ParseOnce, and keeps
 * the result in a map keyed by entry name, so later loads reuse it. Container and model errors
 * become FormatException before ParseOnce records them. An empty _zip marks the archive as
 * unloaded; the loaders and GetAllAssetNames call Open first because _index stays filled after
 * that.
 */
#include "engine/assets/AssetArchive.h"

#include <algorithm>
#include <cctype>

#include "engine/anim/AnimationClip.h"
#include "engine/assets/ArchiveError.h"
#include "engine/assets/GltfReader.h"
#include "engine/assets/ModelError.h"
#include "engine/assets/ModelImporter.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/ZipArchive.h"
#include "engine/core/Exceptions.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/SceneObject.h"

namespace Lumek {

namespace {

enum class Kind { None, Model, Text, Picture };

struct EntryName {
    std::string asset;
    Kind kind = Kind::None;
    int preference = 0;  // lower wins when two entries give one asset
};

// Splits an entry name at its last dot: "ui/Icon.PNG" gives the picture "ui/Icon", with folder and
// case kept and only the extension compared in lower case. The dot in "v1.2/readme" belongs to the
// folder, so that entry has no kind.
EntryName Classify(const std::string& entry) {
    const auto dot = entry.find_last_of('.');
    const auto slash = entry.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == 0) return {};
    std::string extension = entry.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const struct {
        const char* extension;
        Kind kind;
        int preference;
    } known[] = {
        {"glb", Kind::Model, 0}, {"gltf", Kind::Model, 1}, {"txt", Kind::Text, 0},    {"json", Kind::Text, 1},
        {"png", Kind::Picture, 0}, {"jpg", Kind::Picture, 1}, {"jpeg", Kind::Picture, 2},
    };
    for (const auto& k : known)
        if (extension == k.extension) return {entry.substr(0, dot), k.kind, k.preference};
    return {};
}

}  // namespace

std::shared_ptr<AssetArchive> AssetArchive::LoadFromMemory(std::vector<std::uint8_t> bytes,
                                                           const std::string& nameForErrors) {
    std::unique_ptr<ZipArchive> zip;
    try {
        zip = ZipArchive::Open(std::move(bytes));
    } catch (const ArchiveError& failure) {
        throw FormatException("Asset archive " + nameForErrors + " cannot be opened: " + failure.what());
    }
    return std::shared_ptr<AssetArchive>(new AssetArchive(std::move(zip), nameForErrors));
}

AssetArchive::AssetArchive(std::unique_ptr<ZipArchive> zip, const std::string& name)
    : EngineObject(name), _zip(std::move(zip)) {
    std::map<std::string, int> preferences;  // per kind and asset name, of the entry indexed
    for (const auto& entry : _zip->EntryNames()) {
        const EntryName classified = Classify(entry);
        if (classified.kind == Kind::None) continue;
        _index.assetEntries.push_back(entry);
        // Listed whether or not the entry wins its name below, so clips in a hero.gltf that loses
        // to hero.glb can still be found.
        if (classified.kind == Kind::Model) _index.modelEntries.push_back(entry);
        auto& byName = classified.kind == Kind::Model  ? _index.models
                       : classified.kind == Kind::Text ? _index.texts
                                                       : _index.pictures;
        // The kind is part of the key because a text and a picture may share a name without
        // competing for it.
        const std::string key = std::to_string(static_cast<int>(classified.kind)) + ":" + classified.asset;
        auto [preference, added] = preferences.try_emplace(key, classified.preference);
        // With hero.gltf stored first (1) and hero.glb later (0), the second takes over the name
        // hero. On a tie the entry stored first stays.
        if (added || classified.preference < preference->second) {
            preference->second = classified.preference;
            byName[classified.asset] = entry;
        }
    }
}

// Defined here, where ZipArchive is a complete type, as the unique_ptr needs in order to delete
// it.
AssetArchive::~AssetArchive() = default;

const ZipArchive& AssetArchive::Open() const {
    if (!_zip) throw InvalidOperationException("The asset archive " + Name() + " has been unloaded");
    return *_zip;
}

std::vector<std::uint8_t> AssetArchive::ReadEntry(const std::string& entry) const {
    try {
        return Open().Read(entry);
    } catch (const ArchiveError& failure) {
        throw FormatException("Asset archive " + Name() + ": " + failure.what());
    }
}

// decltype(auto) keeps what the parser returns: a reference into _models from Model, a shared_ptr
// by value from the text and texture loaders. The parser must store its own result, since only
// failures are recorded here.
template <class F>
decltype(auto) AssetArchive::ParseOnce(const std::string& entry, F&& parse) {
    if (auto failed = _failures.find(entry); failed != _failures.end()) std::rethrow_exception(failed->second);
    try {
        return parse();
    } catch (const Exception&) {
        _failures[entry] = std::current_exception();
        throw;
    }
}

// The reference points into a std::map, whose elements stay in place as other models are added. It
// is valid until the map is cleared on unload.
const ImportedModel& AssetArchive::Model(const std::string& entry) {
    if (auto parsed = _models.find(entry); parsed != _models.end()) return parsed->second;
    return ParseOnce(entry, [&]() -> const ImportedModel& {
        const auto bytes = ReadEntry(entry);
        const std::string where = Name() + "/" + entry;
        try {
            const ModelData data = ReadGltf(bytes, where);
            return _models.emplace(entry, ModelImporter::Import(data, Classify(entry).asset)).first->second;
        } catch (const ModelError& failure) {
            throw FormatException("Asset archive " + Name() + ": " + failure.what());
        } catch (const FormatException& failure) {
            throw FormatException("Asset archive " + Name() + ": " + entry + ": " + failure.what());
        }
    });
}

std::shared_ptr<SceneObject> AssetArchive::LoadSceneObject(const std::string& name) {
    // Checked before the lookup so that an unloaded archive throws even for a name it never held,
    // instead of returning null.
    Open();
    auto entry = _index.models.find(name);
    return entry == _index.models.end() ? nullptr : Model(entry->second).root;
}

std::shared_ptr<AnimationClip> AssetArchive::LoadAnimationClip(const std::string& name) {
    Open();
    if (auto entry = _index.models.find(name); entry != _index.models.end())
        if (auto clip = Model(entry->second).FindClip(name)) return clip;
    // A broken model does not hide a clip in a later one; it is reported when
    // the clip is found nowhere, since it may have been in there.
    std::exception_ptr broken;
    // Going through the models again on a later call is cheap: parsed ones come from _models, and
    // failed ones throw their stored exception. The first failure in archive order is the one
    // kept.
    for (const auto& entry : _index.modelEntries) {
        try {
            if (auto clip = Model(entry).FindClip(name)) return clip;
        } catch (const FormatException&) {
            if (!broken) broken = std::current_exception();
        }
    }
    if (broken) std::rethrow_exception(broken);
    return nullptr;
}

std::shared_ptr<TextAsset> AssetArchive::LoadTextAsset(const std::string& name) {
    Open();
    auto entry = _index.texts.find(name);
    if (entry == _index.texts.end()) return nullptr;
    if (auto made = _texts.find(entry->second); made != _texts.end()) return made->second;
    return ParseOnce(entry->second, [&] {
        const auto bytes = ReadEntry(entry->second);
        auto text = std::make_shared<TextAsset>(name, std::string(bytes.begin(), bytes.end()));
        _texts.emplace(entry->second, text);
        return text;
    });
}

std::shared_ptr<Texture2D> AssetArchive::LoadTexture(const std::string& name) {
    Open();
    auto entry = _index.pictures.find(name);
    if (entry == _index.pictures.end()) return nullptr;
    if (auto made = _textures.find(entry->second); made != _textures.end()) return made->second;
    return ParseOnce(entry->second, [&] {
        const auto bytes = ReadEntry(entry->second);
        auto texture = std::make_shared<Texture2D>(2, 2);
        // Throwing before the texture enters _textures lets ParseOnce record the failure, so a
        // second request throws again without decoding the picture.
        if (!texture->LoadImage(bytes))
            throw FormatException("Asset archive " + Name() + ": " + entry->second +
                                  " is not a PNG or JPEG picture the player can read");
        texture->SetName(name);
        _textures.emplace(entry->second, texture);
        return texture;
    });
}

std::vector<std::string> AssetArchive::GetAllAssetNames() const {
    Open();
    return _index.assetEntries;
}

void AssetArchive::Unload(bool unloadAllLoadedObjects) {
    // OnDestroyObject empties these maps, so the loaded objects are destroyed first, while they
    // can still be reached. Entries nobody has asked for have nothing to destroy.
    if (unloadAllLoadedObjects) {
        for (const auto& [entry, model] : _models) model.DestroyAll();
        for (const auto& [entry, text] : _texts) EngineObject::DestroyImmediate(text);
        for (const auto& [entry, texture] : _textures) EngineObject::DestroyImmediate(texture);
    }
    EngineObject::DestroyImmediate(shared_from_this());
}

void AssetArchive::OnDestroyObject() {
    // From here on Open throws, so no load can reach the maps cleared below.
    _zip.reset();
    _failures.clear();
    _models.clear();
    _texts.clear();
    _textures.clear();
}

}  // namespace Lumek
