/*
 * Runs the frame: clock, routines, systems, then deferred destroys, and passes host commands and
 * pause notices to the scene. StartRoutine runs a routine's first step at once; one that still
 * waits is stored and resumed by ResumeWhere at two points of Frame. Deferred destroys queue up
 * until the frame's end. The Time functions act on the current player's clock.
 */
#include "engine/core/Player.h"

#include <algorithm>

#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneObject.h"

namespace Lumek {
namespace {
Player* current = nullptr;
}

// Players form a stack through _previous, so they must be destroyed in reverse order of creation.
Player::Player() : _previous(current) { current = this; }

Player::~Player() {
    _routines.clear();
    _scene.Clear();
    for (auto& target : _pendingDestroys) target->RunDestroy();
    _pendingDestroys.clear();
    _systems.clear();
    if (current == this) current = _previous;
}

Player& Player::Current() {
    if (!current) throw InvalidOperationException("No player is running");
    return *current;
}

bool Player::HasCurrent() { return current != nullptr; }

void Player::AddSystem(std::shared_ptr<PlayerSystem> system) { _systems.push_back(std::move(system)); }

void Player::Frame(float deltaSeconds) {
    ++frameCount;
    unscaledTime += deltaSeconds;
    // With timeScale 0.5, a frame of 0.02 s adds 0.02 to unscaledTime but 0.01 to time.
    deltaTime = deltaSeconds * timeScale;
    time += deltaTime;

    ResumeWhere(Routine::Wait::Seconds);
    // Walks a copy, so a system may add another mid-pass; the new one joins at the next pass.
    for (const auto& system : std::vector(_systems)) system->Update(*this);
    // A failure while drawing is reported and the frame goes on: the routines
    // waiting for its end (an export run among them) and the deferred
    // destroys still run.
    for (const auto& system : std::vector(_systems)) {
        try {
            system->Render(*this);
        } catch (const std::exception& failure) {
            Log::Exception(failure);
        }
    }
    ResumeWhere(Routine::Wait::EndOfFrame);

    // Destroys requested while destroying (a component's clean-up) run too.
    while (!_pendingDestroys.empty()) {
        // Moved out first, so a Destroy made during clean-up appends to the emptied list and not
        // to the one being walked.
        auto batch = std::move(_pendingDestroys);
        _pendingDestroys.clear();
        for (auto& target : batch) target->RunDestroy();
    }
}

void Player::StartRoutine(Component& owner, Routine routine) {
    auto running = std::make_unique<RunningRoutine>(RunningRoutine{Ref<Component>(&owner), std::move(routine)});
    Step(*running);
    if (!running->stopped && !running->routine.Done()) _routines.push_back(std::move(running));
}

// Only marks them; ResumeWhere erases marked routines at the end of its pass, and RoutineCount
// includes them until then.
void Player::StopRoutines(const Component& owner) {
    for (auto& running : _routines)
        if (running->owner.Get() == &owner) running->stopped = true;
}

void Player::Step(RunningRoutine& running) {
    if (auto failure = running.routine.Step()) {
        Log::Exception(failure);
        running.stopped = true;
        return;
    }
    if (running.routine.Done()) return;
    auto& promise = running.routine.Promise();
    // Waiting 0.5 s at time 2.0 gives resumeAt 2.5; the first frame whose scaled time reaches that
    // resumes it.
    if (promise.wait == Routine::Wait::Seconds) promise.resumeAt = time + promise.seconds;
}

void Player::ResumeWhere(Routine::Wait wait) {
    // Only routines waiting before this pass are resumed in it; one that waits
    // for the end of the frame again goes on in the next frame.
    std::vector<RunningRoutine*> due;
    for (auto& running : _routines) {
        if (running->stopped || !running->owner || running->routine.Done()) continue;
        const auto& promise = running->routine.Promise();
        if (promise.wait != wait) continue;
        if (wait == Routine::Wait::Seconds && time < promise.resumeAt) continue;
        // The raw pointer stays good if a step starts another routine, since growing _routines
        // moves the unique_ptrs, not the routines.
        due.push_back(running.get());
    }
    // Checked again because an earlier step may have stopped this routine or destroyed its owner.
    for (auto* running : due)
        if (!running->stopped && running->owner) Step(*running);
    std::erase_if(_routines, [](const auto& r) { return r->stopped || !r->owner || r->routine.Done(); });
}

// A target queued twice is harmless, since RunDestroy returns at once the second time.
void Player::DestroyAtEndOfFrame(std::shared_ptr<EngineObject> target) {
    if (target && !target->IsDestroyed()) _pendingDestroys.push_back(std::move(target));
}

void Player::DeliverHostCommand(const std::string& objectName, const std::string& method,
                                const std::string& argument) {
    try {
        SceneObject* target = _scene.Find(objectName);
        if (!target) throw ArgumentException("No scene object named " + objectName + " receives host commands");
        target->SendMessage(method, argument);
    } catch (const std::exception& failure) {
        Log::Exception(failure);
    }
}

void Player::SetApplicationPaused(bool paused) {
    // Collected before any call, so a handler can change the scene without disturbing the walk.
    std::vector<Ref<Component>> receivers;
    for (const auto& root : _scene.Roots())
        root->Walk(true, [&](const SceneObject& object) {
            for (const auto& c : object.Components()) receivers.emplace_back(c);
        });
    for (auto& receiver : receivers)
        if (receiver) receiver->OnApplicationPause(paused);
}

float Time::time() { return Player::Current().time; }
float Time::deltaTime() { return Player::Current().deltaTime; }
float Time::unscaledTime() { return Player::Current().unscaledTime; }
float Time::timeScale() { return Player::Current().timeScale; }
// A negative scale becomes 0, which halts scaled time.
void Time::SetTimeScale(float scale) { Player::Current().timeScale = scale < 0 ? 0 : scale; }
int Time::frameCount() { return Player::Current().frameCount; }

}  // namespace Lumek
