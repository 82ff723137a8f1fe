/*
 * Evaluates keyed vec4 curves and writes the result to a transform. The constructor refuses keys
 * that are missing, out of order, not finite or mismatched in count, and the other methods index
 * _times and _values on that basis without further checks. Apply calls Evaluate, which holds the
 * end values outside the keys and leaves the blend inside them to Between.
 */
#include "engine/anim/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Exceptions.h"
#include "engine/scene/Transform.h"

namespace Lumek {

namespace {

// The quaternion constructor takes w first, while curve values hold it last.
glm::quat ToQuat(glm::vec4 v) { return glm::quat(v.w, v.x, v.y, v.z); }
glm::vec4 ToVec4(glm::quat q) { return {q.x, q.y, q.z, q.w}; }

// A quaternion of (near) zero length has no direction: it reads as no rotation.
glm::vec4 NormalisedRotation(glm::vec4 v) {
    const float length = glm::length(v);
    return length > 1e-12f ? v / length : glm::vec4(0, 0, 0, 1);
}

bool Finite(glm::vec4 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w); }

}  // namespace

AnimationCurve::AnimationCurve(AnimatedProperty property, CurveInterpolation interpolation, std::vector<float> times,
                               std::vector<glm::vec4> values)
    : _property(property), _interpolation(interpolation), _times(std::move(times)), _values(std::move(values)) {
    if (_times.empty()) throw ArgumentException("An animation curve needs at least one key");
    // Three keys need 3 values when stepped or linear, and 9 when cubic.
    const std::size_t perKey = _interpolation == CurveInterpolation::CubicSpline ? 3 : 1;
    if (_values.size() != _times.size() * perKey)
        throw ArgumentException("An animation curve with " + std::to_string(_times.size()) + " keys needs " +
                                std::to_string(_times.size() * perKey) + " values, not " +
                                std::to_string(_values.size()));
    for (std::size_t i = 0; i < _times.size(); ++i) {
        if (!std::isfinite(_times[i])) throw ArgumentException("An animation curve key time is not a number");
        if (i > 0 && _times[i] < _times[i - 1])
            throw ArgumentException("Animation curve key times go backwards at key " + std::to_string(i));
    }
    if (!std::all_of(_values.begin(), _values.end(), Finite))
        throw ArgumentException("An animation curve value is not a number");
}

glm::vec4 AnimationCurve::KeyValue(std::size_t key) const {
    return _interpolation == CurveInterpolation::CubicSpline ? _values[key * 3 + 1] : _values[key];
}

// u is the fraction of the way from key to key + 1, and interval is their distance in seconds. The
// caller must make sure that key + 1 exists.
glm::vec4 AnimationCurve::Between(std::size_t key, float u, float interval) const {
    const glm::vec4 from = KeyValue(key), to = KeyValue(key + 1);
    switch (_interpolation) {
        case CurveInterpolation::Step:
            return from;
        case CurveInterpolation::Linear:
            if (_property == AnimatedProperty::Rotation) return ToVec4(glm::slerp(ToQuat(from), ToQuat(to), u));
            return glm::mix(from, to, u);
        case CurveInterpolation::CubicSpline: {
            // Tangents are slopes per second, so the interval scales them to u, which runs from 0
            // to 1. The earlier key gives its out-tangent and the later key its in-tangent: for
            // key 0 these are _values[2] and _values[3].
            const glm::vec4 outTangent = _values[key * 3 + 2] * interval;
            const glm::vec4 inTangent = _values[(key + 1) * 3] * interval;
            const float u2 = u * u, u3 = u2 * u;
            return (2 * u3 - 3 * u2 + 1) * from + (u3 - 2 * u2 + u) * outTangent + (-2 * u3 + 3 * u2) * to +
                   (u3 - u2) * inTangent;
        }
    }
    return from;
}

glm::vec4 AnimationCurve::Evaluate(float time) const {
    glm::vec4 value;
    if (!(time > _times.front())) {  // also a NaN time
        value = KeyValue(0);
    } else if (time >= _times.back()) {
        value = KeyValue(_times.size() - 1);
    } else {
        // The last key at or before `time`; the next one lies strictly after it.
        const auto next = std::upper_bound(_times.begin(), _times.end(), time);
        // Equal key times make a jump. With keys at 0, 1, 1 and 2, time 1 finds key 2, the later
        // of the pair, so the interval is 1 and the division below never meets 0.
        const std::size_t key = static_cast<std::size_t>(next - _times.begin()) - 1;
        const float interval = _times[key + 1] - _times[key];
        value = Between(key, (time - _times[key]) / interval, interval);
    }
    // A cubic blend works component by component and does not keep a quaternion at unit length, so
    // rotations are normalised here for every path.
    return _property == AnimatedProperty::Rotation ? NormalisedRotation(value) : value;
}

void AnimationCurve::Apply(Transform& transform, float time) const {
    const glm::vec4 value = Evaluate(time);
    switch (_property) {
        case AnimatedProperty::Translation:
            transform.SetLocalPosition(glm::vec3(value));
            break;
        case AnimatedProperty::Rotation:
            transform.SetLocalRotation(ToQuat(value));
            break;
        case AnimatedProperty::Scale:
            transform.SetLocalScale(glm::vec3(value));
            break;
    }
}

}  // namespace Lumek
