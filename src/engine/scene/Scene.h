#pragma once
#include <memory>
#include <string>
#include <vector>

namespace Lumek {

class SceneObject;

// The root objects of a player's scene; it owns them (and through them the
// whole hierarchy).
class Scene {
public:
    ~Scene();
    void AddRoot(std::shared_ptr<SceneObject> object);
    std::shared_ptr<SceneObject> RemoveRoot(const SceneObject& object);
    const std::vector<std::shared_ptr<SceneObject>>& Roots() const { return _roots; }
    // The first object of that name, roots first, then depth first.
    SceneObject* Find(const std::string& name) const;
    // Every object in the scene, depth first (inactive ones included).
    std::size_t ObjectCount() const;
    // Destroys every object (the player is going away).
    void Clear();

private:
    std::vector<std::shared_ptr<SceneObject>> _roots;
};

}  // namespace Lumek
