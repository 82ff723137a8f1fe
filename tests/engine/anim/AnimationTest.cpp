/*
 * Runs animation players through whole frames and checks the clip time, playing state and x
 * position that result. Each test makes a Player first, then objects with an Animation component,
 * starts them with Play or by copying a template, and calls Player::Frame, which advances the
 * players and poses their objects. The usual clip moves its object one unit per second, so x can
 * be read as clip time. Named clips, destroyed clips and template copies are covered too, and so
 * is the lookup of the animation system on its Player.
 */
#include <gtest/gtest.h>

#include "AnimTestClips.h"
#include "engine/anim/Animation.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Player.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneObject.h"

namespace Lumek {
namespace {

using Testing::MovingClip;

// An object whose animation player moves it along x at one unit per second
// over a clip of `length` seconds.
struct Animated {
    // Members are initialized in this order: the object must exist before the component is added
    // to it, and the component before the constructor body gives it the clip.
    std::shared_ptr<SceneObject> object = SceneObject::Create("mover");
    Animation& animation = object->AddComponent<Animation>();
    std::shared_ptr<AnimationClip> clip;

    explicit Animated(float length = 1) : clip(MovingClip("move", "mover", length, {0, 0, 0}, {length, 0, 0})) {
        animation.AddClip(clip, "move");
        animation.SetClip(clip);
    }
    float X() const { return object->GetTransform().localPosition().x; }
};

TEST(Animation, LoopsByScaledTimeThroughTheFrameLoop) {
    const struct {
        float timeScale;
        int frames;
        float expectedTime;
    } cases[] = {
        {1, 3, 0.75f},
        {1, 5, 0.25f},  // 1.25 s wraps to 0.25 s
        {2, 3, 0.5f},   // 1.5 s
        {0.5f, 4, 0.5f},
        {0, 4, 0},  // a time scale of 0 holds the clip
    };
    for (const auto& c : cases) {
        Player player;
        Animated a;
        // A second animation player must not make the system advance twice.
        Animated b;
        // If each animation player advanced the whole system, the first case would run 3 x 0.25 x
        // 2 = 1.5 s and wrap to 0.5 instead of 0.75.
        ASSERT_TRUE(a.animation.Play());
        ASSERT_TRUE(b.animation.Play());
        Time::SetTimeScale(c.timeScale);
        for (int i = 0; i < c.frames; ++i) player.Frame(0.25f);
        EXPECT_NEAR(a.animation.time, c.expectedTime, 1e-5f) << c.timeScale << " x " << c.frames;
        // The clip covers x 0 to 1 in one second, so position and wrapped time are the same
        // number.
        EXPECT_NEAR(a.X(), c.expectedTime, 1e-5f) << c.timeScale << " x " << c.frames;
        EXPECT_NEAR(b.animation.time, c.expectedTime, 1e-5f);
        EXPECT_TRUE(a.animation.isPlaying());
    }
}

TEST(Animation, OnlyEnabledPlayersOnActiveObjectsAdvance) {
    Player player;
    Animated disabled, inactive, stopped, playing;
    // All four start playing, so what holds three of them back is only the change made to each
    // afterwards.
    for (auto* a : {&disabled, &inactive, &stopped, &playing}) a->animation.Play();
    disabled.animation.enabled = false;
    inactive.object->SetActive(false);
    stopped.animation.Stop();
    player.Frame(0.5f);
    EXPECT_FLOAT_EQ(disabled.animation.time, 0);
    EXPECT_FLOAT_EQ(inactive.animation.time, 0);
    EXPECT_FALSE(stopped.animation.isPlaying());
    EXPECT_FLOAT_EQ(stopped.X(), 0);
    EXPECT_NEAR(playing.X(), 0.5f, 1e-5f);
}

TEST(Animation, OnceStopsAtTheEndHoldingTheLastPose) {
    Player player;
    Animated a(1);
    a.animation.wrapMode = WrapMode::Once;
    a.animation.Play();
    // 1.2 s in all, past the end of the 1 s clip: the pose must stay at 1 and not wrap to 0.2.
    for (int i = 0; i < 3; ++i) player.Frame(0.4f);
    EXPECT_FALSE(a.animation.isPlaying());
    EXPECT_FLOAT_EQ(a.X(), 1);

    // Default defers to the clip's mode.
    Animated b(1);
    b.clip->wrapMode = WrapMode::Once;
    b.animation.Play();
    for (int i = 0; i < 3; ++i) player.Frame(0.4f);
    EXPECT_FALSE(b.animation.isPlaying());
}

TEST(Animation, NamedClipsAndTheCurrentClip) {
    Player player;
    Animated a;
    auto other = MovingClip("other", "mover", 2, {10, 0, 0}, {12, 0, 0});
    a.animation.AddClip(other, "jump");
    EXPECT_EQ(a.animation.GetClipCount(), 2);
    EXPECT_EQ(a.animation.GetClip("jump"), other);
    EXPECT_EQ(a.animation.GetClip("nothing"), nullptr);

    a.animation.Play();
    player.Frame(0.5f);
    // Another clip starts from its beginning.
    EXPECT_TRUE(a.animation.Play("jump"));
    EXPECT_EQ(a.animation.clip(), other);
    EXPECT_FLOAT_EQ(a.animation.time, 0);
    player.Frame(0.5f);
    // The new clip runs from 10 to 12 in two seconds, so half a second gives 10.5.
    EXPECT_NEAR(a.X(), 10.5f, 1e-5f);
    // Playing what plays already goes on from where it is.
    EXPECT_TRUE(a.animation.Play());
    EXPECT_FLOAT_EQ(a.animation.time, 0.5f);
    EXPECT_FALSE(a.animation.Play("nothing"));

    // A clip of a name already used replaces it.
    a.animation.AddClip(a.clip, "jump");
    EXPECT_EQ(a.animation.GetClipCount(), 2);
    EXPECT_EQ(a.animation.GetClip("jump"), a.clip);

    // Removal by clip takes every name it was added under; the current clip stays.
    a.animation.RemoveClip(a.clip);
    // By now the clip stands under both "move" and "jump", so one call empties the list.
    EXPECT_EQ(a.animation.GetClipCount(), 0);
    EXPECT_EQ(a.animation.clip(), other);
    a.animation.AddClip(other, "again");
    a.animation.RemoveClip("again");
    EXPECT_EQ(a.animation.GetClipCount(), 0);

    EXPECT_THROW(a.animation.AddClip(nullptr, "none"), ArgumentException);
}

TEST(Animation, ADestroyedClipReadsAsNone) {
    Player player;
    Animated a;
    a.animation.Play();
    player.Frame(0.25f);
    // a.clip still points to the object after this. What counts is that the object is destroyed,
    // so AddClip below rejects it as it rejects null.
    EngineObject::DestroyImmediate(a.clip);
    EXPECT_EQ(a.animation.clip(), nullptr);
    EXPECT_EQ(a.animation.GetClip("move"), nullptr);
    EXPECT_EQ(a.animation.GetClipCount(), 0);
    EXPECT_FALSE(a.animation.isPlaying());
    EXPECT_THROW(a.animation.AddClip(a.clip, "move"), ArgumentException);
    player.Frame(0.25f);  // nothing left to pose, and no failure
    EXPECT_NEAR(a.X(), 0.25f, 1e-5f);
    EXPECT_FALSE(a.animation.Play());
}

TEST(Animation, TemplateCopiesShareClipsAndPlayOnTheirOwn) {
    Player player;
    auto prefab = SceneObject::CreateTemplate("mover");
    auto& animation = prefab->AddComponent<Animation>();
    auto clip = MovingClip("move", "mover", 1, {0, 0, 0}, {1, 0, 0});
    animation.AddClip(clip, "move");
    animation.SetClip(clip);
    animation.cullingType = AnimationCullingType::BasedOnRenderers;

    auto first = SceneObject::Instantiate(*prefab);
    player.Frame(0.5f);
    // Made half a second later, so this copy has run 0.25 s when the first has run 0.5 + 0.25 =
    // 0.75 s: each copy keeps its own time.
    auto second = SceneObject::Instantiate(*prefab);
    player.Frame(0.25f);

    auto* copied = first->GetComponent<Animation>();
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, &animation);
    EXPECT_EQ(copied->GetClip("move"), clip);
    EXPECT_EQ(copied->cullingType, AnimationCullingType::BasedOnRenderers);
    EXPECT_TRUE(copied->isPlaying());
    EXPECT_NEAR(first->GetTransform().localPosition().x, 0.75f, 1e-5f);
    EXPECT_NEAR(second->GetTransform().localPosition().x, 0.25f, 1e-5f);
    // The template stays at rest at x = 0, although its copies started without a call to Play.
    EXPECT_FALSE(animation.isPlaying());
    EXPECT_FLOAT_EQ(prefab->GetTransform().localPosition().x, 0);

    // A copy that is not to start on its own waits for Play.
    animation.playAutomatically = false;
    auto third = SceneObject::Instantiate(*prefab);
    EXPECT_FALSE(third->GetComponent<Animation>()->isPlaying());
}

TEST(AnimationSystem, IsOnePerPlayer) {
    Player player;
    AnimationSystem& system = AnimationSystem::Of(player);
    Animated a;
    a.animation.Play();
    EXPECT_EQ(&AnimationSystem::Of(player), &system);
    EXPECT_EQ(player.GetSystem<AnimationSystem>(), &system);
}

}  // namespace
}  // namespace Lumek
