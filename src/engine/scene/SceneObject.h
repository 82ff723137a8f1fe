#pragma once
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace Lumek {

// An object of the scene: a name, a transform, an active flag and components.
// Objects made with Create live at the scene root of the current player;
// objects made with CreateTemplate live outside the scene (assets that
// Instantiate copies into it).
class SceneObject final : public EngineObject {
public:
    static std::shared_ptr<SceneObject> Create(const std::string& name);
    static std::shared_ptr<SceneObject> CreateTemplate(const std::string& name);
    // A deep copy of `original` (components included) at the scene root.
    static std::shared_ptr<SceneObject> Instantiate(const SceneObject& original);

    explicit SceneObject(std::string name);
    ~SceneObject() override;

    Transform& GetTransform() { return _transform; }
    const Transform& GetTransform() const { return _transform; }
    bool InScene() const { return _inScene; }

    bool activeSelf() const { return _active; }
    bool activeInHierarchy() const;
    void SetActive(bool active) { _active = active; }

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_shared<T>(std::forward<Args>(args)...);
        T& added = *component;
        Attach(component);
        return added;
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : _components)
            if (auto* typed = dynamic_cast<T*>(c.get()); typed && !c->IsDestroyed()) return typed;
        return nullptr;
    }
    // Components of this object and its descendants, depth first, each object
    // before its children. Inactive objects (and what is below them) are
    // skipped unless includeInactive.
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> found;
        Walk(includeInactive, [&](const SceneObject& object) {
            for (const auto& c : object._components)
                if (auto* typed = dynamic_cast<T*>(c.get()); typed && !c->IsDestroyed()) found.push_back(typed);
        });
        return found;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        auto all = GetComponentsInChildren<T>(includeInactive);
        return all.empty() ? nullptr : all.front();
    }
    const std::vector<std::shared_ptr<Component>>& Components() const { return _components; }

    // Visits this object and its descendants, depth first, parents first.
    template <class F>
    void Walk(bool includeInactive, F&& visit) const {
        if (!includeInactive && !_active) return;
        visit(*this);
        for (const auto& child : _transform.Children()) child->Walk(includeInactive, visit);
    }

    // Calls the receiver of that name on every component of this object; a
    // message without any receiver is an InvalidOperationException.
    void SendMessage(const std::string& message);
    void SendMessage(const std::string& message, const std::string& argument);

    std::shared_ptr<SceneObject> SharedFromThis() {
        return std::static_pointer_cast<SceneObject>(shared_from_this());
    }

protected:
    void OnDestroyObject() override;

private:
    friend class Transform;
    friend class Component;
    void Attach(std::shared_ptr<Component> component);
    void DetachFromParent();
    void AttachToRoot(const std::shared_ptr<SceneObject>& self);
    void SetInScene(bool inScene);
    void RemoveComponent(const Component& component);
    std::shared_ptr<SceneObject> CloneTree(CloneMap& map) const;
    void AwakeTree();

    Transform _transform;
    std::vector<std::shared_ptr<Component>> _components;
    bool _active = true;
    bool _inScene = false;
};

}  // namespace Lumek
