#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "avatar/Avatar.h"
#include "engine/core/LogSink.h"
#include "engine/core/Player.h"
#include "engine/render/Texture.h"

namespace LumekAvatar::Testing {

// A mesh resource written into the resource directory: its archive
// <mesh>.assetbundle with one object named <mesh>, and its picture <id>.png
// (or only <id>.jpg, or none).
struct MeshSpec {
    enum class Picture { Png, JpgOnly, None };
    enum class Shape { Rigid, Skinned };

    std::string id;
    std::int32_t type = 10;
    std::string attach = "head";
    std::string mesh;  // empty: id + "_mesh"
    Picture picture = Picture::Png;
    Shape shape = Shape::Rigid;
    std::string shader = "Unlit/Texture";

    std::string MeshName() const { return mesh.empty() ? id + "_mesh" : mesh; }
};

// An accessory document <id>.json with its own mesh and further objects.
struct AccessorySpec {
    MeshSpec own;
    std::vector<MeshSpec> objects;
};

// Each test runs on a fresh player with its own resource directory and a log
// that captures every line. Every avatar has the test skeleton:
//
//   bone (animation player)
//     hips ─ spine ─ head ─ m_facial_a, m_facial_b   (one shared face material)
//                  └ hand
//     body  (skinned over hips and spine, skin shader)
//     badge (another shader)
class AvatarFixture : public ::testing::Test {
protected:
    static constexpr int PngWidth = 4, PngHeight = 2;  // every .png written
    static constexpr int JpgWidth = 3, JpgHeight = 5;  // every .jpg written

    void SetUp() override;
    void TearDown() override;

    // A container at the origin with the skeleton and the Avatar component.
    Avatar& MakeAvatar(const std::string& name = "avatar");
    // The skeleton object under an avatar's container.
    static Lumek::SceneObject& Skeleton(Avatar& avatar);
    static Lumek::SceneObject& Bone(Avatar& avatar, const std::string& name);

    void WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
    void WriteText(const std::string& name, const std::string& text) const;
    void WritePicture(const std::string& name) const;  // .png or .jpg by the name's ending
    void WriteMesh(const MeshSpec& spec) const;
    std::shared_ptr<Model::Resource::AvatarAccessory> WriteAccessory(const AccessorySpec& spec) const;
    std::shared_ptr<Model::Resource::AvatarAccessory> WriteAccessory(const MeshSpec& own) const {
        return WriteAccessory(AccessorySpec{own, {}});
    }
    // A prop archive <id>.assetbundle holding one rigid object <id>.
    void WriteProp(const std::string& id) const;
    // An animation archive: the document (props by id and attach point) and,
    // unless withoutClip, a one-second clip <id> that moves "hips".
    void WriteAnimation(const std::string& id, const std::vector<std::pair<std::string, std::string>>& props,
                        bool withClip = true) const;

    // References held on the archive <name>.assetbundle (0: not open).
    int References(const std::string& name) const;
    std::vector<std::string> Lines(Lumek::LogType type = Lumek::LogType::Log) const;
    bool Logged(const std::string& line, Lumek::LogType type = Lumek::LogType::Log) const;
    // Scene objects of that name anywhere in the scene.
    int ObjectsNamed(const std::string& name) const;

    std::string directory;
    std::shared_ptr<Lumek::CaptureLogSink> capture = std::make_shared<Lumek::CaptureLogSink>();
    std::unique_ptr<Lumek::Player> player;
};

// Whether `texture` is a picture sampled trilinear with clamped edges, as the
// pictures a descriptor or the host names are, since exports draw them small.
bool IsTrilinearAndClamped(const Lumek::Texture* texture);

// The message of the failure that `action` ends with ("" when it does not fail).
template <class Action>
std::string FailureOf(Action&& action) {
    try {
        action();
    } catch (const std::exception& failure) {
        return failure.what();
    }
    return "";
}

}  // namespace LumekAvatar::Testing
