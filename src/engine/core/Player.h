#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/PlayerSystem.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/scene/Scene.h"

namespace Lumek {

class Component;
class EngineObject;

// The engine player: one scene, its clock, its routines and its systems. The
// player made last is the current one; static facades (Time, SceneObject::
// Create, Destroy) act on it. Everything runs on the caller's thread.
//
// Frame(dt): advance scaled time; resume routines whose scaled wait is over;
// systems update (animation); systems render (cameras by depth; a failure is
// reported in the log and the frame goes on); then the end of the frame:
// resume routines waiting for it, run deferred destroys.
class Player {
public:
    Player();
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // The current player; throws InvalidOperationException when there is none.
    static Player& Current();
    static bool HasCurrent();

    Scene& GetScene() { return _scene; }
    void Frame(float deltaSeconds);

    template <class T>
    T* GetSystem() const {
        for (const auto& s : _systems)
            if (auto* typed = dynamic_cast<T*>(s.get())) return typed;
        return nullptr;
    }
    void AddSystem(std::shared_ptr<PlayerSystem> system);

    // Clock (see Time).
    float time = 0, deltaTime = 0, unscaledTime = 0, timeScale = 1;
    int frameCount = 0;

    void StartRoutine(Component& owner, Routine routine);
    void StopRoutines(const Component& owner);
    std::size_t RoutineCount() const { return _routines.size(); }

    void DestroyAtEndOfFrame(std::shared_ptr<EngineObject> target);

    // Host command delivery: calls `method` with `argument` on the object of
    // that name. A failure of the command, or a command nobody receives, is
    // reported in the log; the player goes on.
    void DeliverHostCommand(const std::string& objectName, const std::string& method, const std::string& argument);
    // The application pause notification, to every component in the scene.
    void SetApplicationPaused(bool paused);
    // Application unload: the host asked the player to go away.
    void RequestUnload() { _unloadRequested = true; }
    bool UnloadRequested() const { return _unloadRequested; }

private:
    struct RunningRoutine {
        Ref<Component> owner;
        Routine routine;
        bool stopped = false;  // its frame is freed after the step that stopped it
    };
    void Step(RunningRoutine& running);
    void ResumeWhere(Routine::Wait wait);

    Player* _previous = nullptr;
    Scene _scene;
    std::vector<std::shared_ptr<PlayerSystem>> _systems;
    std::vector<std::unique_ptr<RunningRoutine>> _routines;
    std::vector<std::shared_ptr<EngineObject>> _pendingDestroys;
    bool _unloadRequested = false;
};

}  // namespace Lumek
