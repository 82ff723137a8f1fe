#pragma once
#include <functional>
#include <vector>

#include <glm/glm.hpp>

namespace Lumek::Content::Sdf {

// A 2D shape in picture pixels (x right, y down) as a signed distance: negative
// inside, positive outside, about one unit per pixel near the edge. `low` and
// `high` bound the inside, so a painter need not visit the rest.
struct Shape {
    std::function<float(glm::vec2)> distance;
    glm::vec2 low{0.0f};
    glm::vec2 high{0.0f};
};

Shape Circle(glm::vec2 centre, float radius);
Shape Ellipse(glm::vec2 centre, glm::vec2 radii);
Shape Box(glm::vec2 centre, glm::vec2 halfSize, float cornerRadius = 0.0f);
// A stroke of that half width along a straight segment, with round ends.
Shape Segment(glm::vec2 from, glm::vec2 to, float halfWidth);
// A stroke along a circular arc from `fromAngle` to `toAngle` (radians, 0
// toward +x, growing toward +y, that is clockwise on the picture).
Shape Arc(glm::vec2 centre, float radius, float fromAngle, float toAngle, float halfWidth);
Shape Polygon(std::vector<glm::vec2> points);
// The points of a star outline, the first point `rotation` radians from straight up.
std::vector<glm::vec2> StarPoints(glm::vec2 centre, float outerRadius, float innerRadius, int points,
                                  float rotation = 0.0f);
Shape Star(glm::vec2 centre, float outerRadius, float innerRadius, int points, float rotation = 0.0f);
Shape Union(Shape a, Shape b);
// The part of `a` outside `b`.
Shape Subtract(Shape a, Shape b);
Shape Intersect(Shape a, Shape b);
// Bands of the given width, alternating along y, inside `area`: the odd bands.
Shape Stripes(Shape area, float width, float offset = 0.0f);

}  // namespace Lumek::Content::Sdf
