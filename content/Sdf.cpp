/*
 * Makes 2D shapes as closures over their parameters, each paired with a bounding box worked out
 * when the shape is made. The combining functions take shapes by value and move their distance
 * functions into a new closure, so a result owns its parts and shapes can be nested. Evaluating a
 * nested shape calls down through its parts for each point.
 */
#include "Sdf.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "engine/core/Exceptions.h"

namespace Lumek::Content::Sdf {

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

// Projects p onto the line and clamps to the two ends, which is what rounds the ends of a stroke.
// A segment of zero length keeps t at 0 and measures from a, avoiding a division by zero.
float SegmentDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 ab = b - a;
    const float length2 = glm::dot(ab, ab);
    const float t = length2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / length2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + ab * t));
}

}  // namespace

Shape Circle(glm::vec2 centre, float radius) {
    return {[=](glm::vec2 p) { return glm::length(p - centre) - radius; }, centre - radius, centre + radius};
}

Shape Ellipse(glm::vec2 centre, glm::vec2 radii) {
    // Scaled circle distance, corrected by the gradient length so that the
    // edge stays about one pixel wide.
    return {[=](glm::vec2 p) {
                const glm::vec2 q = (p - centre) / radii;
                const float k = glm::length(q);
                const float gradient = glm::length(q / radii);
                // With radii (4, 2) and p 6 to the right of the centre, k is 1.5 and gradient
                // 0.375, giving 0.5 * 1.5 / 0.375 = 2, the true distance. At the centre the
                // gradient is zero, so the smaller radius stands in.
                return gradient > 0.0f ? (k - 1.0f) * k / gradient : -std::min(radii.x, radii.y);
            },
            centre - radii, centre + radii};
}

Shape Box(glm::vec2 centre, glm::vec2 halfSize, float cornerRadius) {
    return {[=](glm::vec2 p) {
                // q is measured from the box shrunk by the corner radius. Outside that core only
                // the length term counts, inside it only the min term. For half size (10, 5),
                // radius 2 and p at (13, 0) from the centre, q is (5, -3) and the result 5 + 0 - 2
                // = 3.
                const glm::vec2 q = glm::abs(p - centre) - halfSize + cornerRadius;
                return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) -
                       cornerRadius;
            },
            centre - halfSize, centre + halfSize};
}

Shape Segment(glm::vec2 from, glm::vec2 to, float halfWidth) {
    return {[=](glm::vec2 p) { return SegmentDistance(p, from, to) - halfWidth; },
            glm::min(from, to) - halfWidth, glm::max(from, to) + halfWidth};
}

// The bounds enclose the full ring, so a short arc gets a larger box than it fills. toAngle must
// not be below fromAngle, or only the two end dots remain.
Shape Arc(glm::vec2 centre, float radius, float fromAngle, float toAngle, float halfWidth) {
    const float span = toAngle - fromAngle;
    const glm::vec2 start = centre + radius * glm::vec2(std::cos(fromAngle), std::sin(fromAngle));
    const glm::vec2 end = centre + radius * glm::vec2(std::cos(toAngle), std::sin(toAngle));
    return {[=](glm::vec2 p) {
                const glm::vec2 d = p - centre;
                float angle = std::atan2(d.y, d.x) - fromAngle;
                // Wraps the angle into one turn from the start, so an arc may cross the jump of
                // atan2 at pi. For an arc from 0.75 pi to 1.25 pi, a point at -0.8 pi gives -1.55
                // pi, wrapped to 0.45 pi, within the span of 0.5 pi.
                angle -= 2.0f * Pi * std::floor(angle / (2.0f * Pi));
                if (angle <= span) {
                    return std::abs(glm::length(d) - radius) - halfWidth;
                }
                return std::min(glm::length(p - start), glm::length(p - end)) - halfWidth;
            },
            centre - radius - halfWidth, centre + radius + halfWidth};
}

Shape Polygon(std::vector<glm::vec2> points) {
    if (points.size() < 3) {
        throw ArgumentException("A polygon needs at least 3 points.");
    }
    // The bounds must be found before the return statement moves the points into the closure.
    glm::vec2 low = points.front();
    glm::vec2 high = low;
    for (const glm::vec2& point : points) {
        low = glm::min(low, point);
        high = glm::max(high, point);
    }
    return {[points = std::move(points)](glm::vec2 p) {
                float nearest = std::numeric_limits<float>::max();
                bool inside = false;
                // j trails i and starts at the last point, so the outline closes itself.
                for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
                    const glm::vec2 a = points[i];
                    const glm::vec2 b = points[j];
                    nearest = std::min(nearest, SegmentDistance(p, a, b));
                    // Each edge crossed by a ray toward +x flips the state. The uneven comparison
                    // counts a shared corner once and skips horizontal edges, which would divide
                    // by zero.
                    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
                        inside = !inside;
                    }
                }
                return inside ? -nearest : nearest;
            },
            low, high};
}

std::vector<glm::vec2> StarPoints(glm::vec2 centre, float outerRadius, float innerRadius, int points,
                                  float rotation) {
    std::vector<glm::vec2> outline;
    for (int i = 0; i < 2 * points; ++i) {
        const float radius = i % 2 == 0 ? outerRadius : innerRadius;
        // Outer and inner points alternate, so 5 points give 10 corners, 36 degrees apart. The
        // negated cosine makes angle 0 point up, as y grows downward.
        const float angle = rotation + Pi * static_cast<float>(i) / static_cast<float>(points);
        outline.push_back(centre + radius * glm::vec2(std::sin(angle), -std::cos(angle)));
    }
    return outline;
}

Shape Star(glm::vec2 centre, float outerRadius, float innerRadius, int points, float rotation) {
    return Polygon(StarPoints(centre, outerRadius, innerRadius, points, rotation));
}

Shape Union(Shape a, Shape b) {
    const glm::vec2 low = glm::min(a.low, b.low);
    const glm::vec2 high = glm::max(a.high, b.high);
    return {[a = std::move(a.distance), b = std::move(b.distance)](glm::vec2 p) { return std::min(a(p), b(p)); },
            low, high};
}

Shape Subtract(Shape a, Shape b) {
    const glm::vec2 low = a.low;
    const glm::vec2 high = a.high;
    // Negating b swaps its inside and outside. The bounds of a still hold, since cutting never
    // enlarges it.
    return {[a = std::move(a.distance), b = std::move(b.distance)](glm::vec2 p) { return std::max(a(p), -b(p)); },
            low, high};
}

Shape Intersect(Shape a, Shape b) {
    // Shapes whose boxes lie apart leave low above high on some axis, which is an empty box.
    const glm::vec2 low = glm::max(a.low, b.low);
    const glm::vec2 high = glm::min(a.high, b.high);
    return {[a = std::move(a.distance), b = std::move(b.distance)](glm::vec2 p) { return std::max(a(p), b(p)); },
            low, high};
}

Shape Stripes(Shape area, float width, float offset) {
    const glm::vec2 low = area.low;
    const glm::vec2 high = area.high;
    return {[area = std::move(area.distance), width, offset](glm::vec2 p) {
                // Distance to the nearest odd band, measured along y.
                const float phase = (p.y - offset) / width;
                // With width 10 and offset 0, y = 13 gives 1.3 and a band of -0.3, so 3 pixels
                // inside; y = 4 gives 0.4, so 4 pixels outside. floor keeps this range for
                // negative phases too.
                const float within = phase - 2.0f * std::floor(phase / 2.0f);  // 0..2, odd band in 1..2
                const float band = within >= 1.0f ? -std::min(within - 1.0f, 2.0f - within)
                                                  : std::min(1.0f - within, within);
                return std::max(area(p), band * width);
            },
            low, high};
}

}  // namespace Lumek::Content::Sdf
