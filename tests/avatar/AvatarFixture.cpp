/*
 * Builds the world the avatar tests run in: temporary directories, a skeleton, generated meshes,
 * pictures, props and animations, a log capture and a player with its scene. SetUp points the
 * process-wide loader and log at this test's directory and capture; TearDown destroys the scene
 * and then detaches both. The Write functions produce the files the avatar code loads by name, so
 * ids, archive names and entry names have to agree. The readers at the end turn reference counts,
 * log entries and the scene tree into plain numbers and strings for the checks.
 */
#include "avatar/AvatarFixture.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <random>

#include "content/ArchiveBuilder.h"
#include "content/GltfBuilder.h"
#include "content/MeshBuilder.h"
#include "engine/assets/BuiltinResources.h"
#include "engine/core/Log.h"
#include "engine/image/JpegEncoder.h"
#include "engine/image/PngEncoder.h"
#include "engine/render/Texture2D.h"
#include "loader/ResourceLoader.h"

namespace LumekAvatar::Testing {
namespace fs = std::filesystem;
using Lumek::Content::ArchiveBuilder;
using Lumek::Content::ChannelPath;
using Lumek::Content::ChannelSpec;
using Lumek::Content::GltfBuilder;
using Lumek::Content::MaterialSpec;
using Lumek::Content::MeshBuilder;
using Lumek::Content::ShapeStyle;

namespace {

// The random suffix keeps test processes running at the same time out of each other's files.
fs::path NewTemporaryFolder(const std::string& prefix) {
    std::random_device random;
    const fs::path folder = fs::temp_directory_path() / (prefix + "-" + std::to_string(random()));
    fs::create_directories(folder);
    return folder;
}

// Creates missing parents first, as for prefab/bone.glb. A file that could not be opened also ends
// in the exception, because the stream is then already failed.
void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write the fixture file " + path.string());
}

// Uses material index 0, so its material must be the first one added to the model. The joint is an
// index into the skin's joint list; rigid meshes leave it at -1.
Lumek::Content::MeshData Box(int joint = -1) {
    MeshBuilder builder;
    builder.BeginSubmesh(0);
    ShapeStyle style;
    style.joint = joint;
    builder.AddBox(glm::vec3(0.0f), glm::vec3(0.1f), style);
    return builder.Finish();
}

// A box on `node` drawn with the model's first material, made here.
void AddRigid(GltfBuilder& gltf, int node, const std::string& name, const std::string& shader) {
    MaterialSpec material = MaterialSpec::Unlit(name);
    material.shader = shader;
    gltf.AddMaterial(material);
    gltf.SetMesh(node, gltf.AddMesh(name, Box()));
}

// The skeleton every test avatar gets, written once per process: the player
// imports built-in resources once.
void InstallSkeleton() {
    static const bool installed = [] {
        GltfBuilder gltf;
        // Offsets are relative to the parent: hips at height 1.0, spine at 1.3, head at 1.7, and
        // the hand 0.4 to the side of the spine.
        const int root = gltf.AddNode("skeleton");
        gltf.SetAnimationPlayer(root);
        const int hips = gltf.AddNode("hips", root, {0.0f, 1.0f, 0.0f});
        const int spine = gltf.AddNode("spine", hips, {0.0f, 0.3f, 0.0f});
        const int head = gltf.AddNode("head", spine, {0.0f, 0.4f, 0.0f});
        gltf.AddNode("hand", spine, {0.4f, 0.0f, 0.0f});

        // Materials by index: 0 face, 1 skin, 2 badge.
        gltf.AddMaterial(MaterialSpec::Unlit("face"));
        const int faceMesh = gltf.AddMesh("face", Box());
        for (const char* name : {"m_facial_a", "m_facial_b"}) gltf.SetMesh(gltf.AddNode(name, head), faceMesh);

        MaterialSpec skin = MaterialSpec::Unlit("skin");
        skin.shader = "Lumek/Unlit-Skin";
        gltf.AddMaterial(skin);
        // Submesh 1 refers to the skin material, the second one added. Joint 0 is the first entry
        // of the skin below, so the body follows the hips.
        const int body = gltf.AddNode("body", root);
        MeshBuilder bodyMesh;
        bodyMesh.BeginSubmesh(1);
        ShapeStyle style;
        style.joint = 0;
        bodyMesh.AddBox(glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(0.2f), style);
        gltf.SetMesh(body, gltf.AddMesh("body", bodyMesh.Finish()));
        gltf.SetSkin(body, gltf.AddSkin({hips, spine}, root));

        MaterialSpec other = MaterialSpec::Unlit("badge");
        other.shader = "Unlit/Texture";
        gltf.AddMaterial(other);
        MeshBuilder badgeMesh;
        badgeMesh.BeginSubmesh(2);
        badgeMesh.AddBox(glm::vec3(0.0f), glm::vec3(0.05f), ShapeStyle{});
        gltf.SetMesh(gltf.AddNode("badge", root), gltf.AddMesh("badge", badgeMesh.Finish()));

        // TearDown does not remove this folder, since the skeleton in it serves later tests of the
        // process as well.
        const fs::path folder = NewTemporaryFolder("avatar-builtin");
        WriteBytes(folder / "prefab" / "bone.glb", gltf.ToGlb());
        Lumek::BuiltinResources::SetDirectory(folder.string());
        return true;
    }();
    (void)installed;
}

nlohmann::ordered_json MeshJson(const MeshSpec& spec) {
    return {{"id", spec.id}, {"attach", spec.attach}, {"type", spec.type}, {"mesh", spec.MeshName()}};
}

}  // namespace

// Must run before a test writes files or makes avatars. Loader and log settings outlive a test, so
// they are set afresh here rather than inherited from the previous one.
void AvatarFixture::SetUp() {
    InstallSkeleton();
    directory = NewTemporaryFolder("avatar").string();
    ResourceLoader::ResourceDirectory = directory;
    ResourceLoader::decryptionKey = std::nullopt;
    Lumek::Log::ClearSinks();
    Lumek::Log::AddSink(capture);
    Lumek::Log::SetFilter(Lumek::LogType::Log);
    player = std::make_unique<Lumek::Player>();
}

void AvatarFixture::TearDown() {
    // The scene goes first: avatars give their references back on the way.
    player.reset();
    // Kept until the player is gone, so lines logged while the scene is destroyed still reach the
    // capture.
    Lumek::Log::RemoveSink(capture);
    ResourceLoader::ResourceDirectory = std::nullopt;
    // A file that cannot be deleted must not turn a passed test into a failure, so the error is
    // dropped.
    std::error_code ignored;
    fs::remove_all(directory, ignored);
}

// The skeleton has to hang in the container before the component is added. The scene keeps the
// container after the local pointer goes, so the returned reference holds until the object is
// destroyed or TearDown resets the player.
Avatar& AvatarFixture::MakeAvatar(const std::string& name) {
    auto container = Lumek::SceneObject::Create(name);
    Avatar::AttachBone(*container);
    return container->AddComponent<Avatar>();
}

Lumek::SceneObject& AvatarFixture::Skeleton(Avatar& avatar) {
    Lumek::Transform* skeleton = avatar.GetTransform().FindDescendant("bone");
    if (!skeleton) throw std::runtime_error("the avatar has no skeleton");
    return skeleton->GetSceneObject();
}

// Searches below the skeleton rather than the whole avatar, because a skinned attachment brings
// nodes with the same names, such as hips.
Lumek::SceneObject& AvatarFixture::Bone(Avatar& avatar, const std::string& name) {
    Lumek::Transform* bone = Skeleton(avatar).GetTransform().FindDescendant(name);
    if (!bone) throw std::runtime_error("the skeleton has no bone " + name);
    return bone->GetSceneObject();
}

void AvatarFixture::WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    WriteBytes(fs::path(directory) / name, bytes);
}

void AvatarFixture::WriteText(const std::string& name, const std::string& text) const {
    WriteFile(name, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// The ending decides both size and encoder. Four bytes per pixel make 32 for the 4x2 PNG, each set
// to 200, alpha included.
void AvatarFixture::WritePicture(const std::string& name) const {
    const bool png = name.ends_with(".png");
    Lumek::Image image;
    image.width = png ? PngWidth : JpgWidth;
    image.height = png ? PngHeight : JpgHeight;
    image.rgba.assign(static_cast<std::size_t>(image.width * image.height * 4), 200);
    WriteFile(name, png ? Lumek::PngEncoder().Encode(image) : Lumek::EncodeJpeg(image, 90));
}

// For the id hat this writes hat_mesh.assetbundle and hat.png: the archive goes by mesh name, the
// picture by id. Picture::None writes no picture, which lets a test reach the failing load.
void AvatarFixture::WriteMesh(const MeshSpec& spec) const {
    const std::string name = spec.MeshName();
    GltfBuilder gltf;
    // Placed and scaled off the origin, so that attaching has to reset it.
    const int root = gltf.AddNode(name, -1, {5.0f, 5.0f, 5.0f});
    gltf.SetScale(root, glm::vec3(2.0f));
    if (spec.shape == MeshSpec::Shape::Rigid) {
        AddRigid(gltf, root, name, spec.shader);
    } else {
        // Bound to two bones the skeleton has and one it lacks.
        const int hips = gltf.AddNode("hips", root, {0.0f, 1.0f, 0.0f});
        const int spine = gltf.AddNode("spine", hips, {0.0f, 0.3f, 0.0f});
        const int extra = gltf.AddNode("x", root, {0.0f, 2.0f, 0.0f});
        const int cloth = gltf.AddNode("cloth", root);
        MaterialSpec material = MaterialSpec::Unlit(name);
        material.shader = spec.shader;
        gltf.AddMaterial(material);
        // Box(0) ties the cloth to the first joint, hips. The joint order hips, spine, x is also
        // the order of the renderer's bones that the skin test reads.
        gltf.SetMesh(cloth, gltf.AddMesh(name, Box(0)));
        gltf.SetSkin(cloth, gltf.AddSkin({hips, spine, extra}, root));
    }
    WriteFile(name + ".assetbundle", ArchiveBuilder().Add(name + ".glb", gltf.ToGlb()).Finish());
    if (spec.picture == MeshSpec::Picture::Png) WritePicture(spec.id + ".png");
    if (spec.picture == MeshSpec::Picture::JpgOnly) WritePicture(spec.id + ".jpg");
}

// Writes the document with the meshes it names and returns a matching accessory built from the
// spec, not read back from the file. Tests can therefore pass the object or load the same id. An
// object shared by two accessories is written again under the same names.
std::shared_ptr<Model::Resource::AvatarAccessory> AvatarFixture::WriteAccessory(const AccessorySpec& spec) const {
    nlohmann::ordered_json document = MeshJson(spec.own);
    document["objects"] = nlohmann::ordered_json::array();
    WriteMesh(spec.own);
    std::vector<std::shared_ptr<Model::Resource::MeshResource>> objects;
    for (const MeshSpec& object : spec.objects) {
        document["objects"].push_back(MeshJson(object));
        WriteMesh(object);
        objects.push_back(std::make_shared<Model::Resource::MeshResource>(object.id, object.attach, object.type,
                                                                          object.MeshName()));
    }
    WriteText(spec.own.id + ".json", document.dump());
    return std::make_shared<Model::Resource::AvatarAccessory>(spec.own.id, spec.own.attach, spec.own.type,
                                                              spec.own.MeshName(), std::move(objects));
}

void AvatarFixture::WriteProp(const std::string& id) const {
    GltfBuilder gltf;
    AddRigid(gltf, gltf.AddNode(id), id, "Unlit/Texture");
    WriteFile(id + ".assetbundle", ArchiveBuilder().Add(id + ".glb", gltf.ToGlb()).Finish());
}

// The archive holds a text entry with the id and the props, and the clip under the same base name.
// Without the clip the archive still opens, so the failure comes when the clip is looked up.
void AvatarFixture::WriteAnimation(const std::string& id, const std::vector<std::pair<std::string, std::string>>& props,
                                   bool withClip) const {
    nlohmann::ordered_json objects = nlohmann::ordered_json::array();
    for (const auto& [prop, attach] : props) objects.push_back({{"id", prop}, {"attach", attach}});
    ArchiveBuilder archive;
    archive.AddText(id + ".txt", nlohmann::ordered_json{{"id", id}, {"objects", objects}}.dump());
    if (withClip) {
        GltfBuilder gltf;
        const int root = gltf.AddNode("skeleton");
        gltf.AddNode("hips", root, {0.0f, 1.0f, 0.0f});
        ChannelSpec channel;
        channel.node = "hips";
        channel.path = ChannelPath::Translation;
        channel.times = {0.0f, 1.0f};
        // The hips move from height 1, their place in the skeleton, to 2 in one second; a
        // translation leaves the fourth component unused.
        channel.values = {glm::vec4(0.0f, 1.0f, 0.0f, 0.0f), glm::vec4(0.0f, 2.0f, 0.0f, 0.0f)};
        gltf.AddAnimation(id, {channel});
        archive.Add(id + ".glb", gltf.ToGlb());
    }
    WriteFile(id + ".assetbundle", archive.Finish());
}

// An archive for which the loader has no count reads as 0, so the checks need not tell unopened
// from fully released.
int AvatarFixture::References(const std::string& name) const {
    return ResourceLoader::ReferenceCount(name + ".assetbundle").value_or(0);
}

std::vector<std::string> AvatarFixture::Lines(Lumek::LogType type) const {
    std::vector<std::string> lines;
    for (const auto& entry : capture->Entries())
        if (entry.type == type) lines.push_back(entry.message);
    return lines;
}

bool AvatarFixture::Logged(const std::string& line, Lumek::LogType type) const {
    for (const auto& entry : capture->Entries())
        if (entry.type == type && entry.message == line) return true;
    return false;
}

int AvatarFixture::ObjectsNamed(const std::string& name) const {
    int count = 0;
    for (const auto& root : player->GetScene().Roots())
        root->Walk(true, [&](const Lumek::SceneObject& object) { count += object.Name() == name ? 1 : 0; });
    return count;
}

// Trilinear means linear filtering within a mip level and between levels. An empty pointer or a
// texture of another class gives false, as dynamic_cast then yields null.
bool IsTrilinearAndClamped(const Lumek::Texture* texture) {
    const auto* picture = dynamic_cast<const Lumek::Texture2D*>(texture);
    if (!picture) return false;
    const Lumek::Gl::TextureSettings& settings = picture->settings;
    return settings.minFilter == Lumek::Gl::TextureFilter::Linear &&
           settings.magFilter == Lumek::Gl::TextureFilter::Linear &&
           settings.mipmaps == Lumek::Gl::MipmapFilter::Linear && settings.wrapU == Lumek::Gl::TextureWrap::Clamp &&
           settings.wrapV == Lumek::Gl::TextureWrap::Clamp;
}

}  // namespace LumekAvatar::Testing
