/*
 * Keeps an object's position, rotation and scale relative to its parent and works out world values
 * by walking up the parent chain at each call, with nothing cached. Euler angles are in degrees
 * and convert to and from the stored quaternion. A transform owns its children through shared
 * pointers, while the parent link is a plain pointer that AdoptChild and ReleaseChild keep in step
 * with the child list.
 */
#include "engine/scene/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

#include "engine/core/Exceptions.h"
#include "engine/scene/SceneObject.h"

namespace Lumek {
namespace {

float NormalizeDegrees(float degrees) {
    // fmod keeps the sign of its input: -450 gives -90, which the next step turns into 270.
    float d = std::fmod(degrees, 360.0f);
    if (d < 0) d += 360.0f;
    // Keep 359.99997 and friends from printing as almost-full turns.
    if (d > 359.9995f) d = 0;
    return d;
}

// Yields 0 for a zero divisor, so a parent flattened on one axis does not put infinity or NaN into
// the child's scale.
float SafeDivide(float a, float b) { return b == 0 ? 0 : a / b; }

}  // namespace

glm::quat Transform::EulerToQuaternion(glm::vec3 degrees) {
    const glm::vec3 r = glm::radians(degrees);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return glm::normalize(qy * qx * qz);  // Z first, then X, then Y
}

glm::vec3 Transform::QuaternionToEuler(glm::quat rotation) {
    const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
    // GLM indexes by column first; this reads in the usual row, column order.
    auto r = [&](int row, int col) { return m[col][row]; };
    // In the Y * X * Z product this entry is -sin(x). Rounding can push it just past 1, where asin
    // would return NaN.
    const float sinX = std::clamp(-r(1, 2), -1.0f, 1.0f);
    float x = std::asin(sinX), y, z;
    // Both atan2 pairs below carry a factor cos(x), which fades to 0 near 90 degrees; past about
    // 89.2 the other branch takes over.
    if (std::abs(sinX) < 0.9999f) {
        y = std::atan2(r(0, 2), r(2, 2));
        z = std::atan2(r(1, 0), r(1, 1));
    } else {  // gimbal lock: fold Z into Y
        // Looking straight along the axis only y - z can be told: y 30 with z 10 comes back as y
        // 20, z 0.
        y = std::atan2(-r(2, 0), r(0, 0));
        z = 0;
    }
    const glm::vec3 d = glm::degrees(glm::vec3(x, y, z));
    return {NormalizeDegrees(d.x), NormalizeDegrees(d.y), NormalizeDegrees(d.z)};
}

glm::vec3 Transform::localEulerAngles() const { return QuaternionToEuler(_rotation); }

void Transform::SetLocalEulerAngles(glm::vec3 degrees) { _rotation = EulerToQuaternion(degrees); }

glm::mat4 Transform::LocalMatrix() const {
    // Multiplied in this order, a point is scaled first, then rotated, then moved.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), _position);
    m *= glm::mat4_cast(_rotation);
    return glm::scale(m, _scale);
}

glm::mat4 Transform::LocalToWorldMatrix() const {
    return _parent ? _parent->LocalToWorldMatrix() * LocalMatrix() : LocalMatrix();
}

// The fourth column is where the local origin lands in the world.
glm::vec3 Transform::position() const { return glm::vec3(LocalToWorldMatrix()[3]); }

glm::quat Transform::rotation() const { return _parent ? _parent->rotation() * _rotation : _rotation; }

// Multiplies axis by axis and ignores rotation, so it is only approximate for a turned child under
// an unevenly scaled parent.
glm::vec3 Transform::lossyScale() const { return _parent ? _parent->lossyScale() * _scale : _scale; }

void Transform::SetPosition(glm::vec3 world) {
    // Takes the world point into the parent's space, which needs an ancestor chain without a zero
    // scale.
    _position = _parent ? glm::vec3(glm::inverse(_parent->LocalToWorldMatrix()) * glm::vec4(world, 1)) : world;
}

Transform& Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) throw IndexOutOfRangeException("Transform child out of bounds");
    return _children[index]->GetTransform();
}

Transform* Transform::FindDescendant(const std::string& name) {
    for (const auto& child : _children) {
        if (child->Name() == name) return &child->GetTransform();
        if (auto* found = child->GetTransform().FindDescendant(name)) return found;
    }
    return nullptr;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    // Starts at the transform itself, so SetParent also refuses to make an object its own parent.
    for (const Transform* t = this; t; t = t->_parent)
        if (t == &ancestor) return true;
    return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == _parent) return;
    if (parent && parent->IsChildOf(*this))
        throw InvalidOperationException("Cannot make " + _owner.Name() + " a child of its own descendant");
    // Read before the move, since afterwards they would be computed under the new parent.
    const glm::vec3 worldPosition = position();
    const glm::quat worldRotation = rotation();
    const glm::vec3 worldScale = lossyScale();

    // Detaching drops the old list's reference, perhaps the last; this one keeps the object, and
    // this transform with it, alive until the end.
    std::shared_ptr<SceneObject> self = _owner.SharedFromThis();
    _owner.DetachFromParent();
    if (parent) {
        parent->AdoptChild(self);
    } else {
        _owner.AttachToRoot(self);
    }

    // Otherwise the local values stay as they are and the object shifts with its new parent.
    if (worldPositionStays) {
        SetPosition(worldPosition);
        // World is parent * local, so local is inverse(parent) * world.
        _rotation = _parent ? glm::normalize(glm::inverse(_parent->rotation()) * worldRotation) : worldRotation;
        const glm::vec3 parentScale = _parent ? _parent->lossyScale() : glm::vec3(1);
        // A world scale of 6 under a parent scale of 2 becomes a local 3.
        _scale = {SafeDivide(worldScale.x, parentScale.x), SafeDivide(worldScale.y, parentScale.y),
                  SafeDivide(worldScale.z, parentScale.z)};
    }
}

void Transform::AdoptChild(std::shared_ptr<SceneObject> child) {
    child->GetTransform()._parent = this;
    // The subtree takes this object's scene flag, so a scene object moved under a template leaves
    // the scene.
    child->SetInScene(_owner.InScene());
    _children.push_back(std::move(child));
}

std::shared_ptr<SceneObject> Transform::ReleaseChild(SceneObject& child) {
    auto it = std::find_if(_children.begin(), _children.end(), [&](const auto& c) { return c.get() == &child; });
    if (it == _children.end()) return nullptr;
    auto released = std::move(*it);
    _children.erase(it);
    // `released` still holds the child here, so clearing its link is valid even if the list had
    // the last reference.
    child.GetTransform()._parent = nullptr;
    return released;
}

}  // namespace Lumek
