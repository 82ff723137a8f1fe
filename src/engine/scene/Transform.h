#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <vector>

namespace Lumek {

class SceneObject;

// Placement of a scene object relative to its parent, and the hierarchy.
// Left-handed, Y up, +Z forward; Euler angles in degrees, applied Z, then X,
// then Y. A parent owns its children.
class Transform {
public:
    explicit Transform(SceneObject& owner) : _owner(owner) {}

    SceneObject& GetSceneObject() const { return _owner; }

    glm::vec3 localPosition() const { return _position; }
    glm::quat localRotation() const { return _rotation; }
    glm::vec3 localScale() const { return _scale; }
    glm::vec3 localEulerAngles() const;
    void SetLocalPosition(glm::vec3 position) { _position = position; }
    void SetLocalRotation(glm::quat rotation) { _rotation = rotation; }
    void SetLocalScale(glm::vec3 scale) { _scale = scale; }
    void SetLocalEulerAngles(glm::vec3 degrees);

    glm::mat4 LocalMatrix() const;
    glm::mat4 LocalToWorldMatrix() const;
    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 lossyScale() const;
    void SetPosition(glm::vec3 world);

    Transform* parent() const { return _parent; }
    // Moves this object under `parent` (null: the scene root). With
    // worldPositionStays the local placement is adjusted so that the object
    // keeps its world position, rotation and (as far as it can) scale.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(_children.size()); }
    Transform& GetChild(int index) const;
    const std::vector<std::shared_ptr<SceneObject>>& Children() const { return _children; }
    // Finds a descendant by name, depth first.
    Transform* FindDescendant(const std::string& name);
    bool IsChildOf(const Transform& ancestor) const;

    static glm::quat EulerToQuaternion(glm::vec3 degrees);
    static glm::vec3 QuaternionToEuler(glm::quat rotation);

private:
    friend class SceneObject;
    void AdoptChild(std::shared_ptr<SceneObject> child);
    std::shared_ptr<SceneObject> ReleaseChild(SceneObject& child);

    SceneObject& _owner;
    Transform* _parent = nullptr;
    std::vector<std::shared_ptr<SceneObject>> _children;
    glm::vec3 _position{0.0f};
    glm::quat _rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 _scale{1.0f};
};

}  // namespace Lumek
