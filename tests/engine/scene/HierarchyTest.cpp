/*
 * Exercises transforms, parenting, lookup, destruction, templates and messages on a live scene.
 * Tests that need a scene make a Player first, and the objects they create then show up in that
 * player's scene. Recorder components write their steps to a journal owned by the test, so the
 * order of events can be compared as a list of strings. The two Euler angle tests use static
 * conversions only and need no player.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "engine/core/Exceptions.h"
#include "engine/core/Player.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/SceneTestComponents.h"

namespace Lumek {
namespace {

using Testing::Recorder;

// The tolerance is absolute and applies to each component separately, so for large values such as
// angles the caller passes a wider one.
bool Near(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) { return glm::all(glm::epsilonEqual(a, b, eps)); }

TEST(Transform, EulerAnglesApplyZThenXThenY) {
    struct Case {
        glm::vec3 euler, forward;
    };
    // The last case settles X before Y: pitching takes +Z to -Y, which the turn about Y leaves
    // alone. In the opposite order the yaw would give +X, which the pitch leaves alone, and the
    // result would be (1, 0, 0).
    const Case cases[] = {
        {{0, 90, 0}, {1, 0, 0}},
        {{90, 0, 0}, {0, -1, 0}},
        {{0, 180, 0}, {0, 0, -1}},
        {{90, 90, 0}, {0, -1, 0}},
    };
    for (const auto& c : cases) {
        const glm::vec3 forward = Transform::EulerToQuaternion(c.euler) * glm::vec3(0, 0, 1);
        EXPECT_TRUE(Near(forward, c.forward)) << c.euler.x << "," << c.euler.y << "," << c.euler.z;
    }
    // Z before X: rolling first keeps the pitched forward axis unchanged, but not its up axis.
    const glm::quat q = Transform::EulerToQuaternion({90, 0, 90});
    // Rolling first takes up to -X, and the pitch about X keeps it there. Pitching first would
    // take up to +Z, which the roll about Z could not move.
    EXPECT_TRUE(Near(q * glm::vec3(0, 1, 0), glm::vec3(-1, 0, 0)));
}

TEST(Transform, EulerAnglesReadBackNormalised) {
    // 350 and 270 must come back as themselves and not as -10 and -90. No pitch here is near 90
    // degrees, where yaw and roll are no longer distinct and could not be read back separately.
    const glm::vec3 cases[] = {{0, 180, 0}, {10, 20, 30}, {350, 5, 270}, {0, 0, 0}};
    for (const auto& euler : cases) {
        const glm::vec3 back = Transform::QuaternionToEuler(Transform::EulerToQuaternion(euler));
        EXPECT_TRUE(Near(back, euler, 1e-3f)) << back.x << "," << back.y << "," << back.z;
    }
}

TEST(Transform, ReparentingKeepsOrResetsWorldPlacement) {
    Player player;
    auto parent = SceneObject::Create("parent");
    parent->GetTransform().SetLocalPosition({5, 0, 0});
    parent->GetTransform().SetLocalEulerAngles({0, 90, 0});
    parent->GetTransform().SetLocalScale({2, 2, 2});

    auto kept = SceneObject::Create("kept");
    kept->GetTransform().SetLocalPosition({0, 0, 10});
    // With true the world placement stays and the local values absorb the parent: its scale of 2
    // is offset by a local scale of 0.5, so lossyScale remains 1.
    kept->GetTransform().SetParent(&parent->GetTransform(), true);
    EXPECT_TRUE(Near(kept->GetTransform().position(), {0, 0, 10}));
    EXPECT_TRUE(Near(kept->GetTransform().lossyScale(), {1, 1, 1}));
    // Only the parent is left as a root, since a parented object leaves the root list.
    EXPECT_EQ(player.GetScene().Roots().size(), 1u);

    auto moved = SceneObject::Create("moved");
    moved->GetTransform().SetLocalPosition({0, 0, 1});
    moved->GetTransform().SetParent(&parent->GetTransform(), false);
    EXPECT_TRUE(Near(moved->GetTransform().localPosition(), {0, 0, 1}));
    // The local point (0, 0, 1) is scaled by 2 to (0, 0, 2), turned by the 90 degree yaw to (2, 0,
    // 0) and moved by 5 to (7, 0, 0).
    EXPECT_TRUE(Near(moved->GetTransform().position(), {7, 0, 0}));

    // A transform cannot go below its own child, as that would close a cycle.
    EXPECT_THROW(parent->GetTransform().SetParent(&kept->GetTransform()), InvalidOperationException);
    moved->GetTransform().SetParent(nullptr, true);
    EXPECT_TRUE(Near(moved->GetTransform().position(), {7, 0, 0}));
    EXPECT_EQ(player.GetScene().Roots().size(), 2u);
}

TEST(SceneObject, LookupIsDepthFirstOverActiveObjects) {
    std::vector<std::string> journal;  // outlives the player, whose teardown still writes to it
    Player player;
    auto root = SceneObject::Create("root");
    auto a = SceneObject::Create("a");
    auto a1 = SceneObject::Create("a1");
    auto b = SceneObject::Create("b");
    a->GetTransform().SetParent(&root->GetTransform());
    a1->GetTransform().SetParent(&a->GetTransform());
    b->GetTransform().SetParent(&root->GetTransform());
    for (auto* object : {root.get(), a.get(), a1.get(), b.get()}) object->AddComponent<Recorder>(&journal);

    std::vector<std::string> order;
    for (auto* found : root->GetComponentsInChildren<Recorder>()) order.push_back(found->Name());
    // a1 comes before b because the subtree of a is finished first; a breadth-first walk would
    // give root, a, b, a1.
    EXPECT_EQ(order, (std::vector<std::string>{"root", "a", "a1", "b"}));

    a->SetActive(false);
    order.clear();
    for (auto* found : root->GetComponentsInChildren<Recorder>()) order.push_back(found->Name());
    EXPECT_EQ(order, (std::vector<std::string>{"root", "b"}));
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>(true).size(), 4u);
    // Deactivating a hides everything below it without touching the flag a1 holds itself, so the
    // two queries differ.
    EXPECT_FALSE(a1->activeInHierarchy());
    EXPECT_TRUE(a1->activeSelf());
}

TEST(SceneObject, DestroyRunsDestructionStepsAndAbsentsReferences) {
    std::vector<std::string> journal;  // outlives the player, whose teardown still writes to it
    Player player;
    auto parent = SceneObject::Create("parent");
    auto child = SceneObject::Create("child");
    child->GetTransform().SetParent(&parent->GetTransform());
    parent->AddComponent<Recorder>(&journal);
    Ref<SceneObject> childRef(child);
    Ref<Recorder> recorder(parent->GetComponent<Recorder>());
    // The test drops its handle to the child but keeps the one to the parent. The recorder
    // reference must therefore go absent through destruction, even though the parent object is
    // still owned here.
    child.reset();

    EngineObject::Destroy(parent);
    EXPECT_TRUE(childRef);  // deferred to the end of the frame
    player.Frame(1 / 60.0f);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(recorder);
    EXPECT_EQ(journal, (std::vector<std::string>{"Awake", "OnDestroy"}));
    EXPECT_TRUE(player.GetScene().Roots().empty());
    // Using an absent reference throws a typed exception instead of touching the destroyed
    // component.
    EXPECT_THROW(recorder->Note("x"), NullReferenceException);
}

TEST(SceneObject, InstantiateCopiesTheTemplateAndRunsCreationSteps) {
    std::vector<std::string> journal;  // outlives the player, whose teardown still writes to it
    Player player;
    auto templ = SceneObject::CreateTemplate("prefab");
    auto bone = SceneObject::CreateTemplate("bone");
    bone->GetTransform().SetParent(&templ->GetTransform(), false);
    bone->AddComponent<Recorder>(&journal);
    EXPECT_TRUE(journal.empty());  // templates are not awake

    auto copy = SceneObject::Instantiate(*templ);
    EXPECT_TRUE(copy->InScene());
    EXPECT_EQ(copy->GetTransform().GetChild(0).GetSceneObject().Name(), "bone");
    EXPECT_NE(&copy->GetTransform().GetChild(0).GetSceneObject(), bone.get());
    // The copied Recorder shares the journal of its template through Clone, so the single Awake is
    // that of the copy.
    EXPECT_EQ(journal, (std::vector<std::string>{"Awake"}));
    // The two objects are the copied prefab and its copied bone; the templates do not count as
    // part of the scene.
    EXPECT_EQ(player.GetScene().ObjectCount(), 2u);
}

TEST(SceneObject, SendMessageAndHostCommands) {
    std::vector<std::string> journal;  // outlives the player, whose teardown still writes to it
    Player player;
    auto bridge = SceneObject::Create("Bridge");
    bridge->AddComponent<Recorder>(&journal);
    bridge->SendMessage("Ping");
    // A direct send of an unregistered message throws, whereas host commands below must not
    // disturb the caller.
    EXPECT_THROW(bridge->SendMessage("Missing"), InvalidOperationException);
    player.DeliverHostCommand("Bridge", "Say", "hello");
    player.DeliverHostCommand("Bridge", "Ping", "");
    player.DeliverHostCommand("Bridge", "Unknown", "x");  // reported in the log, ignored
    player.DeliverHostCommand("Nobody", "Ping", "");
    player.SetApplicationPaused(true);
    // No frame has been stepped, so messages, host commands and the pause all have to be delivered
    // at once and in call order.
    EXPECT_EQ(journal, (std::vector<std::string>{"Awake", "Ping", "Say hello", "Ping", "Paused"}));
}

}  // namespace
}  // namespace Lumek
