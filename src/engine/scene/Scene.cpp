/*
 * Holds the scene's root objects and searches, counts or destroys the trees below them.
 */
#include "engine/scene/Scene.h"

#include <algorithm>

#include "engine/scene/SceneObject.h"

namespace Lumek {

Scene::~Scene() { Clear(); }

void Scene::AddRoot(std::shared_ptr<SceneObject> object) { _roots.push_back(std::move(object)); }

std::shared_ptr<SceneObject> Scene::RemoveRoot(const SceneObject& object) {
    auto it = std::find_if(_roots.begin(), _roots.end(), [&](const auto& r) { return r.get() == &object; });
    if (it == _roots.end()) return nullptr;
    // Moved out before the erase, so the caller decides whether the object lives on.
    auto removed = std::move(*it);
    _roots.erase(it);
    return removed;
}

SceneObject* Scene::Find(const std::string& name) const {
    for (const auto& root : _roots)
        if (root->Name() == name && !root->IsDestroyed()) return root.get();
    for (const auto& root : _roots)
        if (auto* found = root->GetTransform().FindDescendant(name)) return &found->GetSceneObject();
    return nullptr;
}

std::size_t Scene::ObjectCount() const {
    std::size_t count = 0;
    for (const auto& root : _roots) root->Walk(true, [&](const SceneObject&) { ++count; });
    return count;
}

void Scene::Clear() {
    while (!_roots.empty()) {
        // This copy keeps the root alive while it is destroyed and taken off the list.
        auto root = _roots.back();
        EngineObject::DestroyImmediate(root);
        // Destruction may leave the root listed, for instance when no player is current; without
        // this the loop would not end.
        RemoveRoot(*root);
    }
}

}  // namespace Lumek
