/*
 * Builds, copies and destroys hierarchies of objects and passes messages to their components. A
 * parent's transform owns its children and the player's Scene owns the roots, so moving an object
 * means leaving one list and joining another. Loops that run Awake, message receivers or
 * destruction go over copies of the lists, because that code may add or remove entries.
 */
#include "engine/scene/SceneObject.h"

#include <algorithm>

#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/core/Player.h"

namespace Lumek {

SceneObject::SceneObject(std::string name) : EngineObject(std::move(name)), _transform(*this) {}

SceneObject::~SceneObject() = default;

std::shared_ptr<SceneObject> SceneObject::Create(const std::string& name) {
    auto object = std::make_shared<SceneObject>(name);
    object->_inScene = true;
    Player::Current().GetScene().AddRoot(object);
    return object;
}

std::shared_ptr<SceneObject> SceneObject::CreateTemplate(const std::string& name) {
    // Not in the scene and not a root: the caller holds the only reference, and components added
    // to it do not awake.
    return std::make_shared<SceneObject>(name);
}

std::shared_ptr<SceneObject> SceneObject::Instantiate(const SceneObject& original) {
    CloneMap map;
    auto copy = original.CloneTree(map);
    // Remapping waits until the whole tree is copied, since a component may point at an object
    // cloned after its own.
    for (auto& [from, to] : map)
        for (const auto& c : to->_components) c->RemapReferences(map);
    copy->SetInScene(true);
    Player::Current().GetScene().AddRoot(copy);
    // Awake comes last, when references point at the copies and the tree is already in the scene.
    copy->AwakeTree();
    return copy;
}

std::shared_ptr<SceneObject> SceneObject::CloneTree(CloneMap& map) const {
    auto copy = std::make_shared<SceneObject>(Name());
    copy->_active = _active;
    copy->_transform._position = _transform._position;
    copy->_transform._rotation = _transform._rotation;
    copy->_transform._scale = _transform._scale;
    map[this] = copy.get();
    for (const auto& c : _components) {
        if (c->IsDestroyed()) continue;
        auto cloned = c->Clone();
        cloned->_owner = copy.get();
        copy->_components.push_back(std::move(cloned));
    }
    for (const auto& child : _transform.Children()) {
        if (child->IsDestroyed()) continue;
        copy->_transform.AdoptChild(child->CloneTree(map));
    }
    return copy;
}

void SceneObject::AwakeTree() {
    // An inactive object ends the descent, so nothing below it awakes either.
    if (!_active) return;
    for (const auto& c : std::vector(_components)) c->Awake();
    for (const auto& child : std::vector(_transform.Children())) child->AwakeTree();
}

bool SceneObject::activeInHierarchy() const {
    // One inactive ancestor is enough: under a switched-off root, a child whose own flag is on
    // still gives false.
    for (const Transform* t = &_transform; t; t = t->parent())
        if (!t->GetSceneObject()._active) return false;
    return true;
}

void SceneObject::Attach(std::shared_ptr<Component> component) {
    if (IsDestroyed()) throw NullReferenceException("Cannot add a component to destroyed object " + Name());
    // Owner and list entry are set before Awake, which may use the transform or look up sibling
    // components.
    component->_owner = this;
    _components.push_back(component);
    if (_inScene && activeInHierarchy()) component->Awake();
}

void SceneObject::RemoveComponent(const Component& component) {
    std::erase_if(_components, [&](const auto& c) { return c.get() == &component; });
}

void SceneObject::SendMessage(const std::string& message) {
    bool received = false;
    // The |= calls Receive on every live component, even after one has taken the message.
    for (const auto& c : std::vector(_components))
        if (!c->IsDestroyed()) received |= c->Receive(message);
    if (!received) throw InvalidOperationException("SendMessage " + message + " has no receiver!");
}

void SceneObject::SendMessage(const std::string& message, const std::string& argument) {
    bool received = false;
    for (const auto& c : std::vector(_components))
        if (!c->IsDestroyed()) received |= c->Receive(message, argument);
    if (!received) throw InvalidOperationException("SendMessage " + message + " has no receiver!");
}

void SceneObject::DetachFromParent() {
    // The parent pointer tells which list holds the object. The reference that list gave up is
    // dropped here, so a caller that still needs the object must hold its own.
    if (auto* parent = _transform._parent) {
        parent->ReleaseChild(*this);
    } else if (_inScene && Player::HasCurrent()) {
        Player::Current().GetScene().RemoveRoot(*this);
    }
}

void SceneObject::AttachToRoot(const std::shared_ptr<SceneObject>& self) {
    if (_inScene) Player::Current().GetScene().AddRoot(self);
}

void SceneObject::SetInScene(bool inScene) {
    _inScene = inScene;
    // The whole subtree follows, because Attach and DetachFromParent read the flag of the object
    // itself.
    for (const auto& child : _transform.Children()) child->SetInScene(inScene);
}

void SceneObject::OnDestroyObject() {
    // Components go first, while the children and the parent link are still there for OnDestroy to
    // use.
    for (const auto& c : std::vector(_components)) EngineObject::DestroyImmediate(c);
    for (const auto& child : std::vector(_transform.Children())) EngineObject::DestroyImmediate(child);
    DetachFromParent();
}

}  // namespace Lumek
