#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/core/EngineObject.h"
#include "engine/core/Routine.h"

namespace Lumek {

class SceneObject;
class Transform;

// Maps each object of an original hierarchy to its copy, so that copied
// components can point at the copies (a skinned renderer's bones, say).
using CloneMap = std::unordered_map<const SceneObject*, SceneObject*>;

// A behaviour attached to a scene object. The object owns its components.
class Component : public EngineObject {
public:
    SceneObject& GetSceneObject() const { return *_owner; }
    Transform& GetTransform() const;
    const std::string& Name() const;

    // The creation step: runs when the component is added to an active object
    // in the scene, or when a copy of it is made into the scene.
    virtual void Awake() {}
    // The destruction step: runs when the component or its object is destroyed.
    virtual void OnDestroy() {}
    // The host application was paused (true) or resumed (false).
    virtual void OnApplicationPause(bool /*paused*/) {}

    // A copy for a new instance of a template. Components that can live in
    // templates override both.
    virtual std::shared_ptr<Component> Clone() const;
    virtual void RemapReferences(const CloneMap& /*map*/) {}

    // Starts a routine owned by this component and runs its first step now.
    void StartRoutine(Routine routine);
    void StopAllRoutines();

    // Send-message receivers, by operation name.
    bool Receive(const std::string& message);
    bool Receive(const std::string& message, const std::string& argument);

protected:
    void RegisterMessage(const std::string& name, std::function<void()> receiver);
    void RegisterMessage(const std::string& name, std::function<void(const std::string&)> receiver);
    void OnDestroyObject() override;

private:
    friend class SceneObject;
    SceneObject* _owner = nullptr;
    std::map<std::string, std::function<void()>> _receivers;
    std::map<std::string, std::function<void(const std::string&)>> _stringReceivers;
};

// A component that can be switched on and off.
class Behaviour : public Component {
public:
    bool enabled = true;
};

}  // namespace Lumek
