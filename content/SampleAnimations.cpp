#include "SampleAnimations.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

#include "ArchiveBuilder.h"
#include "GltfBuilder.h"
#include "SampleProps.h"
#include "SkeletonLayout.h"

namespace Lumek::Content {

namespace {

constexpr float Pi = std::numbers::pi_v<float>;
const glm::vec3 X{1.0f, 0.0f, 0.0f};
const glm::vec3 Y{0.0f, 1.0f, 0.0f};
const glm::vec3 Z{0.0f, 0.0f, 1.0f};

// A turn by `degrees` about a skeleton axis (glTF axes: +X the body's right,
// -Z its front). About X, positive swings a hanging limb forward; about Z,
// positive swings it toward +X.
glm::quat Turn(float degrees, glm::vec3 axis) { return glm::angleAxis(glm::radians(degrees), axis); }

using Pose = SampleAnimations::Pose;

// The left hand holds the balloon's string: the arm is held out and the hand
// turned back upright, so the string hangs straight up from it.
void HoldBalloon(Pose& pose, float armDegrees, float sway) {
    pose["upperarm_L"].rotation = Turn(-armDegrees, Z);
    pose["lowerarm_L"].rotation = Turn(-armDegrees * 0.25f, Z);
    pose["hand_L"].rotation = Turn(armDegrees * 1.25f + sway, Z);
}

// Breathing, a slight sway and a look around.
Pose Idle(float t) {
    const float w = 2.0f * Pi * t / 2.0f;
    Pose pose;
    pose["hips"].offset = {0.0f, 0.005f * std::sin(w), 0.0f};
    pose["spine"].rotation = Turn(1.5f * std::sin(w), Z);
    pose["chest"].rotation = Turn(-1.5f * (0.5f + 0.5f * std::sin(w)), X);
    pose["neck"].rotation = Turn(-1.0f * std::sin(w), Z);
    pose["head"].rotation = Turn(5.0f * std::sin(w), Y) * Turn(2.5f * std::sin(w + 1.0f), Z);
    pose["upperarm_R"].rotation = Turn(4.0f + 1.5f * std::sin(w), Z);
    pose["upperarm_L"].rotation = Turn(-4.0f - 1.5f * std::sin(w), Z);
    pose["lowerarm_R"].rotation = Turn(8.0f + 2.0f * std::sin(w), X);
    pose["lowerarm_L"].rotation = Turn(8.0f + 2.0f * std::sin(w), X);
    return pose;
}

// The right arm raised, the forearm waving from side to side.
Pose Wave(float t) {
    const float w = 2.0f * Pi * t;
    Pose pose;
    pose["hips"].offset = {0.0f, 0.006f * std::sin(2.0f * w), 0.0f};
    pose["spine"].rotation = Turn(-2.0f * std::sin(w), Z);
    pose["head"].rotation = Turn(-6.0f + 2.0f * std::sin(w), Z);
    pose["upperarm_R"].rotation = Turn(100.0f, Z);
    pose["lowerarm_R"].rotation = Turn(70.0f + 22.0f * std::sin(w), Z);
    pose["hand_R"].rotation = Turn(10.0f * std::sin(w + 0.6f), Z);
    pose["upperarm_L"].rotation = Turn(-5.0f, Z);
    pose["lowerarm_L"].rotation = Turn(8.0f, X);
    return pose;
}

// One key of the jump: hips height, leg tuck in the air, forward lean, and
// the free arm's swing (all degrees but the height).
struct JumpKey {
    float time, height, tuck, lean, swing;
};

// Crouch, take off, fly, land and stand up again.
Pose Jump(float t) {
    static constexpr JumpKey Keys[] = {
        {0.0f, 0.0f, 0.0f, 0.0f, 5.0f},       {0.3f, -0.12f, 0.0f, -12.0f, -25.0f},
        {0.45f, 0.03f, 0.0f, -4.0f, 60.0f},   {0.75f, 0.26f, 25.0f, 0.0f, 80.0f},
        {1.02f, 0.0f, 0.0f, -6.0f, 30.0f},    {1.18f, -0.1f, 0.0f, -10.0f, -10.0f},
        {1.5f, 0.0f, 0.0f, 0.0f, 5.0f},
    };
    std::size_t k = 0;
    while (k + 2 < std::size(Keys) && t > Keys[k + 1].time) {
        ++k;
    }
    const JumpKey& a = Keys[k];
    const JumpKey& b = Keys[k + 1];
    const float s = glm::smoothstep(a.time, b.time, t);
    const float height = glm::mix(a.height, b.height, s);
    const float tuck = glm::mix(a.tuck, b.tuck, s);
    const float lean = glm::mix(a.lean, b.lean, s);
    const float swing = glm::mix(a.swing, b.swing, s);
    // On the ground the knees bend just enough for the feet to stay put.
    const float legLength = 0.68f;
    const float bend = glm::degrees(std::acos(1.0f - std::max(0.0f, -height) / legLength)) + tuck;

    Pose pose;
    pose["hips"].offset = {0.0f, height, 0.0f};
    pose["spine"].rotation = Turn(lean, X);
    pose["head"].rotation = Turn(-lean * 0.5f, X);
    for (const char* side : {"R", "L"}) {
        pose[std::string("upperleg_") + side].rotation = Turn(bend, X);
        pose[std::string("lowerleg_") + side].rotation = Turn(-2.0f * bend, X);
        pose[std::string("foot_") + side].rotation = Turn(bend, X);
    }
    pose["upperarm_R"].rotation = Turn(swing, X) * Turn(8.0f, Z);
    pose["lowerarm_R"].rotation = Turn(15.0f, X);
    HoldBalloon(pose, 40.0f, 8.0f * std::sin(2.0f * Pi * t / 1.5f));
    return pose;
}

// Drifting up and down under the balloon, legs dangling.
Pose Float(float t) {
    const float w = 2.0f * Pi * t;
    Pose pose;
    pose["hips"].offset = {0.0f, 0.05f + 0.035f * std::sin(w), 0.0f};
    pose["spine"].rotation = Turn(2.0f * std::sin(w), Z);
    pose["head"].rotation = Turn(3.0f * std::sin(w + 1.0f), Z) * Turn(-4.0f, X);
    pose["upperleg_R"].rotation = Turn(12.0f + 6.0f * std::sin(w), X);
    pose["lowerleg_R"].rotation = Turn(-20.0f - 6.0f * std::sin(w), X);
    pose["upperleg_L"].rotation = Turn(6.0f - 6.0f * std::sin(w), X);
    pose["lowerleg_L"].rotation = Turn(-14.0f + 6.0f * std::sin(w), X);
    pose["foot_R"].rotation = Turn(10.0f, X);
    pose["foot_L"].rotation = Turn(10.0f, X);
    pose["upperarm_R"].rotation = Turn(30.0f + 6.0f * std::sin(w), Z);
    pose["lowerarm_R"].rotation = Turn(10.0f, X);
    HoldBalloon(pose, 55.0f, 5.0f * std::sin(w));
    return pose;
}

}  // namespace

const std::vector<SampleAnimations::Clip>& SampleAnimations::Clips() {
    static const std::vector<Clip> clips = {
        {"idle", 2.0f, {}, Idle},
        {"wave", 1.0f, {}, Wave},
        {"jump", 1.5f, {Balloon}, Jump},
        {"float", 1.0f, {Balloon}, Float},
    };
    return clips;
}

std::vector<std::uint8_t> SampleAnimations::ClipGlb(const Clip& clip) {
    const int intervals = std::max(1, static_cast<int>(std::lround(clip.length * KeyRate)));
    std::vector<float> times;
    std::vector<Pose> poses;
    for (int k = 0; k <= intervals; ++k) {
        const float time = k == intervals ? clip.length : clip.length * static_cast<float>(k) / static_cast<float>(intervals);
        times.push_back(time);
        // The last key repeats the first, so the loop has no seam.
        poses.push_back(k == intervals ? poses.front() : clip.pose(time));
    }

    std::vector<ChannelSpec> channels;
    for (const auto& [bone, first] : poses.front()) {
        const glm::vec3 rest = SkeletonLayout::Bones()[static_cast<std::size_t>(SkeletonLayout::Joint(bone))].translation;
        ChannelSpec rotation{bone, ChannelPath::Rotation, Interpolation::Linear, times, {}};
        ChannelSpec translation{bone, ChannelPath::Translation, Interpolation::Linear, times, {}};
        bool moves = false;
        glm::quat previous = first.rotation;
        for (const Pose& pose : poses) {
            const BonePose& p = pose.at(bone);
            // Neighbouring keys on the same side of the quaternion sphere, so
            // that interpolation takes the short way.
            glm::quat q = p.rotation;
            if (glm::dot(q, previous) < 0.0f) {
                q = -q;
            }
            previous = q;
            rotation.values.emplace_back(q.x, q.y, q.z, q.w);
            translation.values.emplace_back(rest + p.offset, 0.0f);
            moves = moves || p.offset != glm::vec3(0.0f);
        }
        channels.push_back(std::move(rotation));
        if (moves) {
            channels.push_back(std::move(translation));
        }
    }

    GltfBuilder gltf;
    SkeletonLayout::AddTo(gltf);
    gltf.AddAnimation(clip.id, channels);
    return gltf.ToGlb();
}

std::string SampleAnimations::Document(const Clip& clip) {
    nlohmann::ordered_json objects = nlohmann::ordered_json::array();
    for (const std::string& prop : clip.props) {
        objects.push_back({{"id", prop}, {"attach", PropBone}});
    }
    return nlohmann::ordered_json{{"id", clip.id}, {"objects", objects}}.dump();
}

FileSet SampleAnimations::Files() {
    FileSet files;
    for (const Clip& clip : Clips()) {
        files[clip.id + ".assetbundle"] =
            ArchiveBuilder().AddText(clip.id + ".txt", Document(clip)).Add(clip.id + ".glb", ClipGlb(clip)).Finish();
    }
    files[std::string(Balloon) + ".assetbundle"] =
        ArchiveBuilder().Add(std::string(Balloon) + ".glb", SampleProps::BalloonGlb()).Finish();
    return files;
}

}  // namespace Lumek::Content
