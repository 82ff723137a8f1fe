#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <vector>

namespace Lumek {

class Transform;

enum class AnimatedProperty { Translation, Rotation, Scale };

// How values between two keys are found, as in glTF: Step holds the earlier
// key, Linear blends (rotations by shortest-path slerp), CubicSpline follows
// a Hermite curve whose tangents are scaled by the key interval.
enum class CurveInterpolation { Step, Linear, CubicSpline };

// The keys of one transform property of one object. Values are vec4: xyz for
// translation and scale, a quaternion as (x, y, z, w) for rotation. A cubic
// curve holds three values per key: in-tangent, value, out-tangent.
class AnimationCurve {
public:
    // Throws ArgumentException unless there is at least one key, times are
    // finite and never decrease, and the value count fits the interpolation.
    AnimationCurve(AnimatedProperty property, CurveInterpolation interpolation, std::vector<float> times,
                   std::vector<glm::vec4> values);

    AnimatedProperty property() const { return _property; }
    CurveInterpolation interpolation() const { return _interpolation; }
    float StartTime() const { return _times.front(); }
    float EndTime() const { return _times.back(); }

    // The value at `time`; before the first key the first value, after the
    // last key the last value. Rotations come back normalised.
    glm::vec4 Evaluate(float time) const;
    // Sets the transform's property to the value at `time`.
    void Apply(Transform& transform, float time) const;

private:
    glm::vec4 KeyValue(std::size_t key) const;
    glm::vec4 Between(std::size_t key, float u, float interval) const;

    AnimatedProperty _property;
    CurveInterpolation _interpolation;
    std::vector<float> _times;
    std::vector<glm::vec4> _values;
};

}  // namespace Lumek
