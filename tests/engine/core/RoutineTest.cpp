/*
 * Drives coroutines through a Player by hand, one Frame call at a time, and reads from a journal
 * how far each one got. A component on a scene object starts the routine, which runs to its first
 * wait at once; the player's frames then carry it on. Ending is checked three ways: by finishing,
 * by the owner's destruction and by an exception.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/core/Player.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneObject.h"

namespace Lumek {
namespace {

class Host : public Component {};

// Each co_await hands control back until its wait is over. The journal is held by reference across
// those waits, so it must outlive the coroutine.
Routine Steps(std::vector<std::string>& journal) {
    journal.push_back("start");
    co_await WaitForEndOfFrame{};
    journal.push_back("end of frame");
    co_await WaitForSeconds{0.1f};
    journal.push_back("after wait");
}

// Waits once before throwing, so the exception arises while a frame resumes the routine, not
// inside StartRoutine.
Routine Failing(std::vector<std::string>& journal) {
    co_await WaitForEndOfFrame{};
    journal.push_back("before failure");
    throw ArgumentException("routine failed");
}

constexpr float Frame = 1 / 60.0f;

TEST(Routine, FirstStepRunsAtOnceThenEndOfFrameThenScaledSeconds) {
    std::vector<std::string> journal;  // outlives the player, whose teardown still writes to it
    Player player;
    auto object = SceneObject::Create("host");
    auto& host = object->AddComponent<Host>();
    host.StartRoutine(Steps(journal));
    EXPECT_EQ(journal, (std::vector<std::string>{"start"}));
    player.Frame(Frame);
    EXPECT_EQ(journal.back(), "end of frame");
    for (int i = 0; i < 5; ++i) player.Frame(Frame);
    EXPECT_EQ(journal.size(), 2u);  // 0.083 s < 0.1 s
    // The sixth frame lands at about 0.1 s, where float rounding could tip either way; the
    // seventh, at 0.117 s, is clearly past it.
    for (int i = 0; i < 2; ++i) player.Frame(Frame);
    EXPECT_EQ(journal.back(), "after wait");
    EXPECT_EQ(player.RoutineCount(), 0u);
}

TEST(Routine, TimeScaleZeroHoldsScaledWaitsUntilResumed) {
    std::vector<std::string> journal;  // outlives the player, whose teardown still writes to it
    Player player;
    auto object = SceneObject::Create("host");
    object->AddComponent<Host>().StartRoutine(Steps(journal));
    Time::SetTimeScale(0);
    // A hundred frames would be 1.67 s at normal scale, far beyond the 0.1 s wait.
    for (int i = 0; i < 100; ++i) player.Frame(Frame);
    EXPECT_EQ(journal.back(), "end of frame");  // end-of-frame waits still pass
    Time::SetTimeScale(1);
    for (int i = 0; i < 7; ++i) player.Frame(Frame);
    EXPECT_EQ(journal.back(), "after wait");
}

TEST(Routine, EndsWithItsOwner) {
    std::vector<std::string> journal;  // outlives the player, whose teardown still writes to it
    Player player;
    auto object = SceneObject::Create("host");
    object->AddComponent<Host>().StartRoutine(Steps(journal));
    // The routine is suspended at its first wait here, so a resume in any of the ten frames would
    // add to the journal.
    EngineObject::DestroyImmediate(object);
    for (int i = 0; i < 10; ++i) player.Frame(Frame);
    EXPECT_EQ(journal, (std::vector<std::string>{"start"}));
    EXPECT_EQ(player.RoutineCount(), 0u);
}

TEST(Routine, AFailureEndsTheRoutineAndIsReported) {
    std::vector<std::string> journal;
    Player player;
    auto capture = std::make_shared<CaptureLogSink>();
    Log::AddSink(capture);
    auto object = SceneObject::Create("host");
    object->AddComponent<Host>().StartRoutine(Failing(journal));
    player.Frame(Frame);
    // A second frame shows that the failed routine isn't resumed: the journal keeps its single
    // entry.
    player.Frame(Frame);
    Log::RemoveSink(capture);
    EXPECT_EQ(journal, (std::vector<std::string>{"before failure"}));
    EXPECT_TRUE(capture->Contains(LogType::Exception, "routine failed"));
    EXPECT_EQ(player.RoutineCount(), 0u);
}

}  // namespace
}  // namespace Lumek
