/*
 * Checks how a clip gathers curves, finds the objects they name at or below a root, and writes the
 * sampled values into their local transforms. The tests build small hierarchies by hand, sample
 * once or at several times, and read the transforms back. They also cover times outside the clip,
 * a copy that must be posed without moving its template, and a destroyed clip, which refuses to be
 * sampled.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "AnimTestClips.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Player.h"
#include "engine/scene/SceneObject.h"

namespace Lumek {
namespace {

using Testing::MovingClip;

// Compares component by component with an absolute tolerance, since blended values are rarely
// exact.
bool Near(glm::vec3 a, glm::vec3 b) { return glm::all(glm::epsilonEqual(a, b, 1e-5f)); }

std::shared_ptr<SceneObject> Child(SceneObject& parent, const std::string& name) {
    auto child = SceneObject::CreateTemplate(name);
    child->GetTransform().SetParent(&parent.GetTransform(), false);
    return child;
}

TEST(AnimationClip, LengthCoversEveryCurve) {
    auto clip = MovingClip("walk", "hips", 1.5f, {}, {1, 0, 0});
    clip->AddCurve("spine", AnimationCurve(AnimatedProperty::Scale, CurveInterpolation::Step, {0, 2.5f},
                                           {glm::vec4(1), glm::vec4(2)}));
    // This curve ends at 0.5 s, before the others. Adding it last shows that a shorter curve does
    // not pull the length back from 2.5.
    clip->AddCurve("hips", AnimationCurve(AnimatedProperty::Rotation, CurveInterpolation::Linear, {0.5f},
                                          {glm::vec4(0, 0, 0, 1)}));
    EXPECT_FLOAT_EQ(clip->length, 2.5f);
    // Two curves drive hips, yet the name is listed once, while CurveCount counts both.
    EXPECT_EQ(clip->TargetNames(), (std::vector<std::string>{"hips", "spine"}));
    EXPECT_EQ(clip->CurveCount(), 3u);
}

TEST(AnimationClip, BindsTargetsByNameDepthFirst) {
    // root -> a -> x, root -> x: depth first reaches a/x before the root's own child x.
    auto root = SceneObject::CreateTemplate("root");
    auto a = Child(*root, "a");
    auto deepX = Child(*a, "x");
    auto shallowX = Child(*root, "x");
    a->SetActive(false);  // inactive objects are posed too

    auto clip = MovingClip("c", "x", 1, {}, {0, 4, 0});
    clip->AddCurve("root", AnimationCurve(AnimatedProperty::Scale, CurveInterpolation::Linear, {0, 1},
                                          {glm::vec4(1), glm::vec4(3)}));
    // No object has this name. The curve must be passed over without disturbing the ones that do
    // bind.
    clip->AddCurve("nobody", AnimationCurve(AnimatedProperty::Scale, CurveInterpolation::Step, {0},
                                            {glm::vec4(5)}));
    clip->SampleAnimation(*root, 0.5f);

    // Halfway through one second, 0 to 4 gives 2, and the root's scale from 1 to 3 gives 2 as
    // well.
    EXPECT_TRUE(Near(deepX->GetTransform().localPosition(), {0, 2, 0}));
    // A name binds a single object, the first one found, so the second x stays where it was.
    EXPECT_TRUE(Near(shallowX->GetTransform().localPosition(), {0, 0, 0}));
    EXPECT_TRUE(Near(root->GetTransform().localScale(), {2, 2, 2}));
    EXPECT_TRUE(Near(a->GetTransform().localScale(), {1, 1, 1}));
}

TEST(AnimationClip, PosesARenamedCopyAndNotItsTemplate) {
    // Declared first and therefore destroyed last, after the skeleton, its copy and the clip.
    Player player;
    auto skeleton = SceneObject::CreateTemplate("skeleton");
    auto hips = Child(*skeleton, "hips");
    auto copy = SceneObject::Instantiate(*skeleton);
    copy->SetName("bone");

    auto clip = MovingClip("c", "hips", 2, {0, 0, 0}, {0, 0, 8});
    // The large offset would show at once if the copy were still bound by the name of its
    // template.
    clip->AddCurve("skeleton", AnimationCurve(AnimatedProperty::Translation, CurveInterpolation::Step, {0},
                                              {glm::vec4(9, 9, 9, 0)}));
    clip->SampleAnimation(*copy, 1.0f);

    Transform* copiedHips = copy->GetTransform().FindDescendant("hips");
    ASSERT_NE(copiedHips, nullptr);
    // One second into a clip of two, z is halfway from 0 to 8.
    EXPECT_TRUE(Near(copiedHips->localPosition(), {0, 0, 4}));
    EXPECT_TRUE(Near(hips->GetTransform().localPosition(), {0, 0, 0}));
    // The root no longer carries the name the clip animates.
    EXPECT_TRUE(Near(copy->GetTransform().localPosition(), {0, 0, 0}));
}

TEST(AnimationClip, SamplingTimeIsClampedToTheClip) {
    const struct {
        // Times before the start give the first pose and times after the end the last one. A time
        // that is not a number counts as the start.
        float time, expectedX;
    } cases[] = {{-1, 0}, {0.5f, 0.5f}, {1, 1}, {30, 1}, {std::nanf(""), 0}};
    auto root = SceneObject::CreateTemplate("root");
    auto clip = MovingClip("c", "root", 1, {0, 0, 0}, {1, 0, 0});
    // A curve that goes on after the clip's end is held at the clip's end.
    clip->AddCurve("root", AnimationCurve(AnimatedProperty::Scale, CurveInterpolation::Linear, {0, 2},
                                          {glm::vec4(1), glm::vec4(3)}));
    // Must come after AddCurve, which has just raised the length to the new curve's 2 s.
    clip->length = 1;
    for (const auto& c : cases) {
        clip->SampleAnimation(*root, c.time);
        EXPECT_NEAR(root->GetTransform().localPosition().x, c.expectedX, 1e-5f) << c.time;
        // At the clip's end of 1 s the scale is halfway from 1 to 3, which is 2. Without the
        // clamp, time 30 would reach 3.
        EXPECT_LE(root->GetTransform().localScale().x, 2.0f + 1e-5f) << c.time;
    }
}

TEST(AnimationClip, ADestroyedClipCannotBeSampled) {
    auto root = SceneObject::CreateTemplate("root");
    auto clip = MovingClip("c", "root", 1, {}, {1, 0, 0});
    EngineObject::DestroyImmediate(clip);
    // The shared pointer still owns the object, so the call itself is valid; the exception reports
    // that the engine has destroyed the clip.
    EXPECT_THROW(clip->SampleAnimation(*root, 0.5f), NullReferenceException);
    EXPECT_EQ(clip->CurveCount(), 0u);
}

}  // namespace
}  // namespace Lumek
