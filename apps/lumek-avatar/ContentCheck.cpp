/*
 * Walks a resource folder and collects problems as file and message pairs instead of stopping at
 * the first. Run sends descriptors to CheckAccessory and archives with a text asset of their own
 * name to CheckAnimation; both follow the names they find to bones, scene objects and, for
 * accessories, pictures. Archives are opened through Open, which turns exceptions into problems.
 * Several documents may name the same archive, so a shared set of keys keeps its faults from being
 * reported once per document.
 */
#include "ContentCheck.h"

#include <filesystem>

#include "Model/Resource/AvatarAccessory.h"
#include "Model/Resource/AvatarAnimation.h"
#include "Model/Resource/DescriptorDocument.h"
#include "avatar/ExclusivePolicy.h"
#include "engine/image/ImageDecoder.h"
#include "engine/render/Shader.h"

namespace LumekCli {

namespace {

using LumekAvatar::Model::Resource::AvatarAccessory;
using LumekAvatar::Model::Resource::AvatarAnimation;
using LumekAvatar::Model::Resource::DescriptorDocument;
using LumekAvatar::Model::Resource::MeshResource;

constexpr const char* ArchiveExtension = ".assetbundle";

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

ContentCheck::ContentCheck(ResourceFolder& folder, std::set<std::string> skeletonBones)
    : _folder(folder), _bones(std::move(skeletonBones)) {}

// Meant for one call per object: the problem list is moved out at the end, while the set of things
// already checked stays filled, so a second call would skip them.
std::vector<ContentCheck::Problem> ContentCheck::Run() {
    for (const std::string& file : _folder.FileNames()) {
        const std::filesystem::path path(file);
        if (path.extension() == ".json") {
            CheckAccessory(file);
        } else if (path.extension() == ArchiveExtension) {
            const std::string id = path.stem().string();
            const ResourceFolder::Archive* archive = Open(id);
            // A failure to open has already been recorded by Open.
            if (!archive) continue;
            // An archive with neither a text nor a clip of its own name is taken for a plain mesh
            // or prop archive; its scene object is checked when a document names it.
            if (archive->texts.count(id))
                CheckAnimation(id, *archive);
            else if (archive->clips.count(id))
                Report(file, "holds the clip " + Quoted(id) + " but no text asset " + Quoted(id) +
                                 ": it does not load as an animation");
        }
    }
    return std::move(_problems);
}

void ContentCheck::CheckAccessory(const std::string& file) {
    std::shared_ptr<AvatarAccessory> accessory;
    try {
        const auto bytes = _folder.Read(file);
        accessory = DescriptorDocument::Read<AvatarAccessory>(std::string(bytes.begin(), bytes.end()), file);
    } catch (const std::exception& failure) {
        std::string message = failure.what();
        if (message.rfind(file + ": ", 0) == 0) message.erase(0, file.size() + 2);
        Report(file, "does not load: " + message);
        return;
    }
    const std::string id = std::filesystem::path(file).stem().string();
    // The id is optional, and a document without one also counts as differing; the message then
    // shows it as "".
    if (accessory->id != id)
        Report(file, "the id " + Quoted(accessory->id.value_or("")) + " differs from the file name " + Quoted(id));
    // Only the return value matters here; the row is an output the call requires.
    std::shared_ptr<const std::vector<std::int32_t>> row;
    if (!LumekAvatar::ExclusivePolicy::Instance().GetExclusiveTypes(accessory->type, row))
        Report(file, "type " + std::to_string(accessory->type) +
                         " meets no exclusivity rule (10, 11, 20, 21 and 30 do): the avatar refuses to wear it");
    CheckMeshResource(file, "the accessory", *accessory);
    for (std::size_t i = 0; i < accessory->objects.size(); ++i)
        CheckMeshResource(file, "objects[" + std::to_string(i) + "]", *accessory->objects[i]);
}

void ContentCheck::CheckMeshResource(const std::string& file, const std::string& what, const MeshResource& resource) {
    const std::string attach = resource.attach.value_or("");
    CheckAttach(file, what, attach);
    // Skin attachment asks for more than a bone does: the renderers' joints must also exist in the
    // skeleton, hence the flag.
    CheckSceneObject(file, what, resource.mesh.value_or(""), attach == "skin");
    CheckPicture(file, what, resource.id.value_or(""));
}

void ContentCheck::CheckAnimation(const std::string& id, const ResourceFolder::Archive& archive) {
    const std::string file = id + ArchiveExtension;
    std::shared_ptr<AvatarAnimation> animation;
    try {
        animation = DescriptorDocument::Read<AvatarAnimation>(archive.texts.at(id), "text asset " + id);
    } catch (const std::exception& failure) {
        Report(file, std::string("does not load: ") + failure.what());
        return;
    }
    if (animation->id != id)
        Report(file, "the id " + Quoted(animation->id.value_or("")) + " differs from the archive name " + Quoted(id));
    const auto clip = archive.clips.find(id);
    if (clip == archive.clips.end()) {
        Report(file, "holds no animation clip " + Quoted(id));
    } else {
        // A channel's node is an index into the model the clip came from, and an archive can hold
        // several models. The owner is found by comparing addresses, which relies on the clip
        // pointer referring to an element of some model's animations; an equal copy would not
        // match.
        const Lumek::ModelData* model = nullptr;
        for (const auto& [name, candidate] : archive.objects)
            for (const auto& animationOf : candidate.animations)
                if (&animationOf == clip->second) model = &candidate;
        // A bone may have several channels, for example rotation and position, so each unknown
        // target is reported once per clip.
        std::set<std::string> reported;
        for (const auto& channel : clip->second->channels) {
            const std::string& target = model->nodes.at(channel.node).name;
            if (!_bones.count(target) && reported.insert(target).second)
                Report(file, "clip " + Quoted(id) + " animates " + Quoted(target) + ", which is no bone of the skeleton");
        }
    }
    // Props name their scene object by id, where accessories use the mesh field, and no picture is
    // looked for.
    for (std::size_t i = 0; i < animation->objects.size(); ++i) {
        const auto& prop = *animation->objects[i];
        const std::string what = "prop objects[" + std::to_string(i) + "]";
        const std::string attach = prop.attach.value_or("");
        CheckAttach(file, what, attach);
        CheckSceneObject(file, what, prop.id.value_or(""), attach == "skin");
    }
}

void ContentCheck::CheckAttach(const std::string& file, const std::string& what, const std::string& attach) {
    if (attach != "skin" && !_bones.count(attach))
        Report(file, what + " attaches to " + Quoted(attach) + ", which is neither \"skin\" nor a bone of the skeleton");
}

void ContentCheck::CheckSceneObject(const std::string& file, const std::string& what, const std::string& name,
                                    bool bySkin) {
    const std::string archiveFile = name + ArchiveExtension;
    const ResourceFolder::Archive* archive = Open(name);
    if (!archive) {
        // Open returns null both for a missing archive and for one that fails to open. The latter
        // is already reported under its own name, so only the missing one is reported here.
        if (_folder.Exists(archiveFile)) return;  // it does not open: reported on it
        Report(file, what + " names " + archiveFile + ", which is missing");
        return;
    }
    const auto object = archive->objects.find(name);
    if (object == archive->objects.end()) {
        Report(archiveFile, "holds no scene object " + Quoted(name) + " (named by " + file + ")");
        return;
    }
    // The key differs by attachment, so an object used both on a bone and by skin is examined
    // twice, and the skin pass still checks its joints. The missing-object report above comes
    // before this test, so it is repeated for each document that names it.
    if (!_checkedObjects.insert(name + (bySkin ? " skin" : "")).second) return;
    const Lumek::ModelData& model = object->second;
    for (const auto& material : model.materials)
        if (!Lumek::Shader::Find(material.shader)->isSupported())
            Report(archiveFile, "material " + Quoted(material.name) + " names the unknown shader " +
                                    Quoted(material.shader) + " (drawn with the fallback)");
    if (!bySkin) return;
    for (const auto& node : model.nodes) {
        if (node.skin < 0) continue;
        // Joints are node indices within this same model; binding goes by name, so the names are
        // what must appear among the bones.
        for (int joint : model.skins.at(node.skin).joints) {
            const std::string& bone = model.nodes.at(joint).name;
            if (!_bones.count(bone))
                Report(archiveFile, "skinned renderer " + Quoted(node.name) + " binds to " + Quoted(bone) +
                                        ", which the skeleton lacks");
        }
    }
}

// The .png is looked for before the .jpg, and the first that exists settles the matter: a broken
// .png is reported even if a good .jpg lies beside it.
void ContentCheck::CheckPicture(const std::string& file, const std::string& what, const std::string& id) {
    for (const char* extension : {".png", ".jpg"}) {
        const std::string picture = id + extension;
        if (!_folder.Exists(picture)) continue;
        try {
            Lumek::DecodeImage(_folder.Read(picture));
        } catch (const std::exception& failure) {
            Report(picture, std::string("is no picture: ") + failure.what());
        }
        return;
    }
    Report(file, what + " has no picture: neither " + id + ".png nor " + id + ".jpg exists");
}

// Callers may ask for the same archive many times. The "open " key lets its failures, whether of
// single entries or of the whole archive, be reported on the first request only, while the return
// value stays the same for each caller.
const ResourceFolder::Archive* ContentCheck::Open(const std::string& name) {
    try {
        const ResourceFolder::Archive* archive = _folder.OpenArchive(name);
        if (archive && _checkedObjects.insert("open " + name).second)
            for (const std::string& failure : archive->failures) Report(name + ArchiveExtension, failure);
        return archive;
    } catch (const std::exception& failure) {
        if (_checkedObjects.insert("open " + name).second)
            Report(name + ArchiveExtension, std::string("does not open: ") + failure.what());
        return nullptr;
    }
}

void ContentCheck::Report(const std::string& file, const std::string& message) {
    _problems.push_back({file, message});
}

}  // namespace LumekCli
