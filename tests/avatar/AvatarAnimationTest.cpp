/*
 * Plays animations on an avatar and checks what a switch leaves behind: the clip in the skeleton's
 * player, the prop objects on the hand and the reference counts of the archives. A parameterised
 * test replays lists of animation ids and compares the end state, the unloaded clips and the
 * number of prop swaps. The single tests look at what that end state cannot show, such as object
 * identity, the order of the log, playback over time, failures and two avatars sharing an archive.
 * The fixture writes the common animations and props before each test.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Model/Resource/AvatarAnimation.h"
#include "avatar/AvatarFixture.h"
#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"

namespace LumekAvatar::Testing {
namespace {

using Lumek::SceneObject;

// The animations the cases use, with their props (all on the hand).
const std::map<std::string, std::vector<std::string>> Animations{
    {"idle", {}}, {"wave", {}}, {"jump", {"balloon"}}, {"float", {"balloon"}}, {"swing", {"bat"}},
    {"juggle", {"ball", "ball"}}};
const std::vector<std::string> Props{"balloon", "bat", "ball"};

// What should hold after the last step. A prop or animation missing from the two maps is expected
// at zero, so leftovers from earlier steps fail the case.
struct SwitchCase {
    const char* name;
    std::vector<std::string> steps;           // animation ids, in order
    std::map<std::string, int> props;         // prop objects on the hand (others: none)
    std::map<std::string, int> references;    // archive references (others: none)
    std::vector<std::string> unloadedClips;   // in order
    int propSwaps;                            // "> Unload animation objects" lines
};

void PrintTo(const SwitchCase& c, std::ostream* out) { *out << c.name; }

class AnimationFixture : public AvatarFixture {
protected:
    void SetUp() override {
        AvatarFixture::SetUp();
        for (const auto& prop : Props) WriteProp(prop);
        // A prop listed twice is attached twice: juggle gets two ball entries, both for the hand.
        for (const auto& [id, props] : Animations) {
            std::vector<std::pair<std::string, std::string>> attached;
            for (const auto& prop : props) attached.emplace_back(prop, "hand");
            WriteAnimation(id, attached);
        }
    }

    // The animation component on the skeleton, which AttachBone put there; not to be confused with
    // the inherited player, which advances the frames.
    static Lumek::Animation& Player(Avatar& avatar) { return *Skeleton(avatar).GetComponent<Lumek::Animation>(); }

    int OnHand(Avatar& avatar, const std::string& prop) {
        int count = 0;
        for (const auto& child : Bone(avatar, "hand").GetTransform().Children()) count += child->Name() == prop;
        return count;
    }

    std::vector<std::string> LinesStartingWith(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const auto& line : Lines())
            if (line.starts_with(prefix)) found.push_back(line);
        return found;
    }
};

class AnimationSwitchTest : public AnimationFixture, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(AnimationSwitchTest, ClipsAndPropsFollowTheLastAnimation) {
    const SwitchCase& c = GetParam();
    Avatar& avatar = MakeAvatar();
    for (const auto& id : c.steps) avatar.SetAnimation(id);

    Lumek::Animation& player = Player(avatar);
    ASSERT_TRUE(player.clip());
    EXPECT_EQ(player.clip()->Name(), c.steps.back());
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(player.wrapMode, Lumek::WrapMode::Loop);
    EXPECT_EQ(player.cullingType, Lumek::AnimationCullingType::AlwaysAnimate);
    for (const auto& prop : Props) {
        const int expected = c.props.contains(prop) ? c.props.at(prop) : 0;
        EXPECT_EQ(OnHand(avatar, prop), expected) << prop;
        // The same number in the whole scene as on the hand means no copy is left anywhere else.
        EXPECT_EQ(ObjectsNamed(prop), expected) << prop;
    }
    for (const auto& [id, props] : Animations) {
        (void)props;
        EXPECT_EQ(References(id), c.references.contains(id) ? c.references.at(id) : 0) << id;
    }
    // One reference per prop object: the two balls of juggle hold the ball archive twice.
    for (const auto& prop : Props) EXPECT_EQ(References(prop), c.props.contains(prop) ? c.props.at(prop) : 0) << prop;

    std::vector<std::string> unloaded;
    for (const auto& clip : c.unloadedClips) unloaded.push_back("UnloadAnimationClip: " + clip);
    EXPECT_EQ(LinesStartingWith("UnloadAnimationClip: "), unloaded);
    EXPECT_EQ(LinesStartingWith("> Unload animation objects").size(), static_cast<std::size_t>(c.propSwaps));
}

// BackAndForth step by step: idle has no props, like the fresh avatar, so nothing is swapped; jump
// goes from 0 props to 1, idle back to 0, jump to 1 again, which makes 3 swaps. Three clips are
// unloaded, since the fourth is still playing and holds the one reference to jump.
INSTANTIATE_TEST_SUITE_P(
    Animations, AnimationSwitchTest,
    ::testing::Values(
        // Two empty prop lists compare equal: nothing is swapped.
        SwitchCase{"FirstWithoutProps", {"idle"}, {}, {{"idle", 1}}, {}, 0},
        SwitchCase{"FirstWithAProp", {"jump"}, {{"balloon", 1}}, {{"jump", 1}}, {}, 1},
        SwitchCase{"SamePropsStayAttached", {"jump", "float"}, {{"balloon", 1}}, {{"float", 1}}, {"jump"}, 1},
        SwitchCase{"PropsGoWithTheirAnimation", {"jump", "idle"}, {}, {{"idle", 1}}, {"jump"}, 2},
        SwitchCase{"OtherPropsAreSwapped", {"jump", "swing"}, {{"bat", 1}}, {{"swing", 1}}, {"jump"}, 2},
        // The current animation again: nothing is unloaded, the new load's reference stays.
        SwitchCase{"SameAnimationAgain", {"jump", "jump"}, {{"balloon", 1}}, {{"jump", 2}}, {}, 1},
        SwitchCase{"RepeatedPropsGetAnObjectEach", {"juggle"}, {{"ball", 2}}, {{"juggle", 1}}, {}, 1},
        SwitchCase{"RepeatedPropsGoTogether", {"juggle", "wave"}, {}, {{"wave", 1}}, {"juggle"}, 2},
        SwitchCase{"BackAndForth", {"idle", "jump", "idle", "jump"}, {{"balloon", 1}}, {{"jump", 1}},
                   {"idle", "jump", "idle"}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

class AvatarAnimationTest : public AnimationFixture {};

// Counts cannot tell a kept balloon from a new one, so the object itself is compared. The hand
// starts without children, which makes its last child the prop.
TEST_F(AvatarAnimationTest, PropThatStaysIsTheSameObject) {
    Avatar& avatar = MakeAvatar();
    avatar.SetAnimation("jump");
    const Lumek::Ref<SceneObject> balloon(Bone(avatar, "hand").GetTransform().Children().back());
    avatar.SetAnimation("float");
    EXPECT_TRUE(balloon);
    EXPECT_EQ(balloon.Get(), Bone(avatar, "hand").GetTransform().Children().back().get());
}

// The first animation unloads no clip, as there is none yet. On the second, the old clip goes
// before the prop step is logged.
TEST_F(AvatarAnimationTest, SwitchIsLoggedStepByStep) {
    Avatar& avatar = MakeAvatar();
    avatar.SetAnimation("jump");
    avatar.SetAnimation("idle");
    std::vector<std::string> lines;
    for (const auto& line : Lines())
        if (line.starts_with("SetAnimation") || line.starts_with("> Unload") || line.starts_with("UnloadAnimation"))
            lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "SetAnimation: id: jump, objects: count: 1\n  - id: balloon, attach: hand",
                         "> Unload animation objects: current=0, new=1", "SetAnimation: id: idle, objects: count: 0",
                         "UnloadAnimationClip: jump", "> Unload animation objects: current=1, new=0"}));
}

// The fixture's clip raises the hips from 1 to 2 within one second, so half a second gives 1.5. At
// 1.25 s the loop has wrapped to 0.25 s and the height is 1.25.
TEST_F(AvatarAnimationTest, ThePlayerLoopsTheClipOnTheSkeleton) {
    Avatar& avatar = MakeAvatar();
    avatar.SetAnimation("wave");
    const Lumek::Transform& hips = Bone(avatar, "hips").GetTransform();
    player->Frame(0.5f);
    EXPECT_NEAR(hips.localPosition().y, 1.5f, 1e-4f);
    player->Frame(0.75f);  // 1.25 s: a quarter into the second loop
    EXPECT_NEAR(hips.localPosition().y, 1.25f, 1e-4f);
}

// No frame runs after the switch, so SetAnimation itself must leave the time at 0. The old clip is
// also gone from the player, not just stopped.
TEST_F(AvatarAnimationTest, SwitchingStartsTheNewClipFromItsBeginning) {
    Avatar& avatar = MakeAvatar();
    avatar.SetAnimation("wave");
    player->Frame(0.5f);
    avatar.SetAnimation("idle");
    EXPECT_FLOAT_EQ(Player(avatar).time, 0.0f);
    EXPECT_EQ(Player(avatar).GetClip("wave"), nullptr);
    EXPECT_EQ(Player(avatar).GetClip("idle"), Player(avatar).clip());
}

// A missing clip is noticed late: idle is already unloaded and the balloon already on the hand
// when the exception comes. The switch is not rolled back, but the new archive's own reference is
// returned.
TEST_F(AvatarAnimationTest, AnimationWithoutClipFailsAndGivesItsReferenceBack) {
    WriteAnimation("still", {{"balloon", "hand"}}, /*withClip=*/false);
    Avatar& avatar = MakeAvatar();
    avatar.SetAnimation("idle");
    EXPECT_EQ(FailureOf([&] { avatar.SetAnimation("still"); }),
              "SetAnimation: the archive still.assetbundle holds no clip named still");
    EXPECT_EQ(References("still"), 0);
    EXPECT_EQ(References("idle"), 0);  // unloaded before the clip was found missing
    EXPECT_EQ(OnHand(avatar, "balloon"), 1);
}

// Unlike a missing clip, a missing archive fails before the running animation is touched, so clip
// and prop stay.
TEST_F(AvatarAnimationTest, MissingAnimationChangesNothing) {
    Avatar& avatar = MakeAvatar();
    avatar.SetAnimation("jump");
    EXPECT_EQ(FailureOf([&] { avatar.SetAnimation("nothing"); }),
              "target file " + directory + "/nothing.assetbundle doesn't exist.");
    EXPECT_EQ(Player(avatar).clip()->Name(), "jump");
    EXPECT_EQ(OnHand(avatar, "balloon"), 1);
}

// The skeleton has no bone tail. The balloon is destroyed and its reference returned, while the
// bat and the clip go on as usual.
TEST_F(AvatarAnimationTest, PropWithoutItsBoneIsDroppedWithoutLeaking) {
    WriteAnimation("lost", {{"balloon", "tail"}, {"bat", "hand"}});
    Avatar& avatar = MakeAvatar();
    avatar.SetAnimation("lost");
    EXPECT_EQ(ObjectsNamed("balloon"), 0);
    EXPECT_EQ(References("balloon"), 0);
    EXPECT_EQ(OnHand(avatar, "bat"), 1);
    EXPECT_EQ(Player(avatar).clip()->Name(), "lost");
}

// References are counted per archive across avatars: two users make 2, and when one switches away
// the archive must stay open for the other.
TEST_F(AvatarAnimationTest, TwoAvatarsShareTheArchiveOfOneAnimation) {
    Avatar& preview = MakeAvatar("preview");
    Avatar& exported = MakeAvatar("export");
    preview.SetAnimation("wave");
    exported.SetAnimation("wave");
    EXPECT_EQ(References("wave"), 2);
    exported.SetAnimation("idle");
    EXPECT_EQ(References("wave"), 1);
    ASSERT_TRUE(Player(preview).clip());  // the archive stayed open for the preview
    EXPECT_EQ(Player(preview).clip()->Name(), "wave");
}

// An empty pointer leaves the player without a clip, and the log line ends after its prefix.
TEST_F(AvatarAnimationTest, AbsentAnimationOnlyLogs) {
    Avatar& avatar = MakeAvatar();
    avatar.SetAnimation(std::shared_ptr<Model::Resource::AvatarAnimation>());
    EXPECT_TRUE(Logged("SetAnimation: "));
    EXPECT_FALSE(Player(avatar).clip());
}

}  // namespace
}  // namespace LumekAvatar::Testing
