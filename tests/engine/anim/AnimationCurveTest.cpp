/*
 * Checks the values a curve gives between, at and beyond its keys for step, linear and cubic
 * spline interpolation, and the key data its constructor refuses. Both tests walk a table whose
 * rows name the rule they check, and that name is printed on failure. Translations and scales
 * compare by component, rotations as quaternions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/epsilon.hpp>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Exceptions.h"

namespace Lumek {
namespace {

using P = AnimatedProperty;
using I = CurveInterpolation;

// A quaternion in x, y, z, w order holds the sine and cosine of half the angle: 90 degrees give
// about (0, 0.707, 0, 0.707).
glm::vec4 YRotation(float degrees) {
    const float half = glm::radians(degrees) / 2;
    return {0, std::sin(half), 0, std::cos(half)};
}

struct CurveCase {
    const char* what;
    P property;
    I interpolation;
    std::vector<float> times;
    // Step and linear curves take one value per key. A cubic spline takes three, the in-tangent,
    // the value and the out-tangent, so two keys need six entries.
    std::vector<glm::vec4> values;
    float at;
    glm::vec4 expected;
};

// Rotations compare up to sign: q and -q are one rotation.
bool SameValue(P property, glm::vec4 a, glm::vec4 b) {
    // For unit quaternions the dot product is 1 or -1 exactly when they are the same rotation. A
    // result that was not normalised fails too: (0, 0, 0, 2) against (0, 0, 0, 1) gives 2.
    if (property == P::Rotation) return std::abs(std::abs(glm::dot(a, b)) - 1.0f) < 1e-6f;
    return glm::all(glm::epsilonEqual(a, b, 1e-5f));
}

TEST(AnimationCurve, EvaluatesEachInterpolation) {
    const glm::vec4 a{1, 2, 3, 0}, b{5, 6, 7, 0}, c{9, 9, 9, 0};
    // In the last row the equal tangents cancel out, weighted 0.125 and -0.125 at the middle. What
    // remains is the average of the two keys, about 0.924 long, which has to be normalised to
    // become the rotation by 45 degrees.
    const CurveCase cases[] = {
        {"step holds the earlier key", P::Translation, I::Step, {0, 1, 2}, {a, b, c}, 0.999f, a},
        {"step at a key takes that key", P::Translation, I::Step, {0, 1, 2}, {a, b, c}, 1.0f, b},
        {"linear blends", P::Translation, I::Linear, {0, 2}, {{0, 0, 0, 0}, {4, 8, -2, 0}}, 0.5f, {1, 2, -0.5f, 0}},
        {"linear in the second interval", P::Scale, I::Linear, {0, 1, 3}, {a, b, c}, 2.0f, (b + c) / 2.0f},
        {"before the first key", P::Translation, I::Linear, {1, 2}, {a, b}, 0.0f, a},
        {"after the last key", P::Translation, I::Linear, {1, 2}, {a, b}, 7.0f, b},
        {"a single key", P::Scale, I::Linear, {0.5f}, {c}, 3.0f, c},
        {"equal key times jump to the later key", P::Translation, I::Linear, {0, 1, 1, 2}, {a, a, c, c}, 1.0f, c},
        // Slerp, not nlerp: a quarter of the way through 90 degrees is 22.5.
        {"rotation slerps", P::Rotation, I::Linear, {0, 1}, {YRotation(0), YRotation(90)}, 0.25f, YRotation(22.5f)},
        // -q is q: the blend goes the short way, through 45 degrees.
        {"rotation takes the shortest path", P::Rotation, I::Linear, {0, 1}, {YRotation(0), -YRotation(90)}, 0.5f,
         YRotation(45)},
        {"step rotation is normalised", P::Rotation, I::Step, {0}, {{0, 0, 0, 2}}, 0.0f, {0, 0, 0, 1}},
        // Hermite at u = 0.5 over an interval of 2 s with out-tangent 1 and in-tangent 0:
        // 0.5 * 0 + 0.125 * (1 * 2) + 0.5 * 1 + (-0.125) * 0 = 0.75 (0.625 if tangents were not scaled).
        {"cubic scales tangents by the interval", P::Translation, I::CubicSpline, {1, 3},
         {{0, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}}, 2.0f,
         {0.75f, 0, 0, 0}},
        {"cubic passes through its keys", P::Translation, I::CubicSpline, {0, 1},
         {{9, 9, 9, 0}, a, {3, 3, 3, 0}, {4, 4, 4, 0}, b, {7, 7, 7, 0}}, 1.0f, b},
        {"cubic rotation is normalised", P::Rotation, I::CubicSpline, {0, 1},
         {{0, 0, 0, 0}, YRotation(0), {0, 1, 0, 0}, {0, 1, 0, 0}, YRotation(90), {0, 0, 0, 0}}, 0.5f, YRotation(45)},
    };
    for (const auto& c : cases) {
        const AnimationCurve curve(c.property, c.interpolation, c.times, c.values);
        const glm::vec4 got = curve.Evaluate(c.at);
        EXPECT_TRUE(SameValue(c.property, got, c.expected))
            << c.what << ": got " << got.x << "," << got.y << "," << got.z << "," << got.w;
    }
}

TEST(AnimationCurve, RejectsMalformedKeys) {
    // Comparisons with this value are false, so a check that just looks for a time smaller than
    // the one before would let it pass.
    const float nan = std::nanf("");
    struct Case {
        const char* what;
        I interpolation;
        std::vector<float> times;
        std::vector<glm::vec4> values;
    };
    // Each row breaks one rule and keeps the other data well formed, so a missing exception points
    // to that rule. Times may repeat, as the jump in the table above shows, but may not go back.
    // The cubic row has two values where two keys need six.
    const Case cases[] = {
        {"no keys", I::Linear, {}, {}},
        {"fewer values than keys", I::Linear, {0, 1}, {{0, 0, 0, 0}}},
        {"cubic without tangents", I::CubicSpline, {0, 1}, {{0, 0, 0, 0}, {1, 1, 1, 1}}},
        {"times going backwards", I::Step, {0, 2, 1}, {{}, {}, {}}},
        {"a time that is not a number", I::Step, {0, nan}, {{}, {}}},
        {"a value that is not a number", I::Linear, {0, 1}, {{}, {nan, 0, 0, 0}}},
    };
    // The constructor itself must throw, so a curve with malformed keys never exists and Evaluate
    // need not expect one.
    for (const auto& c : cases)
        EXPECT_THROW(AnimationCurve(P::Translation, c.interpolation, c.times, c.values), ArgumentException) << c.what;
}

}  // namespace
}  // namespace Lumek
