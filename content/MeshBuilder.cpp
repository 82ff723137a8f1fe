/*
 * Builds meshes from simple shapes: ellipsoids, shells, tubes, boxes and flat outlines. Each shape
 * computes positions, normals and picture coordinates, passes them to AddVertex, and joins the
 * returned indices through AddTriangle, which settles the winding. Triangles go to the submesh
 * begun last, and Finish checks the collected mesh and returns it. _facing runs parallel to the
 * positions and keeps the true surface directions, while the mesh's own normals may be bent by the
 * style.
 */
#include "MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Exceptions.h"

namespace Lumek::Content {

namespace {

constexpr float Tau = 2.0f * std::numbers::pi_v<float>;
const glm::vec3 Front{0.0f, 0.0f, -1.0f};

// At v = 0 this gives the rectangle's min.y, the upper edge of its part of the picture.
glm::vec2 Lerp(const UvRect& rect, float u, float v) {
    return {rect.min.x + (rect.max.x - rect.min.x) * u, rect.min.y + (rect.max.y - rect.min.y) * v};
}

// The horizontal direction at `around` of a round shape (see the class comment).
glm::vec3 Around(float around) {
    // 0 is +Z, 0.25 is +X, 0.5 is -Z (the front) and 0.75 is -X, so the seam of a round shape lies
    // at the back.
    return {std::sin(Tau * around), 0.0f, std::cos(Tau * around)};
}

}  // namespace

void MeshBuilder::BeginSubmesh(int material) {
    _mesh.submeshes.push_back({{}, material});
}

// Shapes added before any BeginSubmesh call go into a default submesh made here.
MeshData::Submesh& MeshBuilder::Current() {
    if (_mesh.submeshes.empty()) {
        _mesh.submeshes.push_back({});
    }
    return _mesh.submeshes.back();
}

// The normal need not have unit length but must not be zero, and normalBend must not cancel it, as
// both results are normalised.
std::uint32_t MeshBuilder::AddVertex(glm::vec3 position, glm::vec3 normal, glm::vec2 uv, const ShapeStyle& style,
                                     float blend) {
    _mesh.positions.push_back(position);
    _facing.push_back(glm::normalize(normal));
    _mesh.normals.push_back(glm::normalize(_facing.back() + style.normalBend));
    _mesh.uvs.push_back(uv);
    // Rigid vertices add no joints or weights, so those lists line up with the positions only when
    // every vertex is skinned; Finish relies on the count kept here.
    if (style.joint >= 0) {
        ++_skinnedVertices;
        const auto joint = static_cast<std::uint16_t>(style.joint);
        // The two weights add up to 1: a blend of 0.25 gives 0.75 to the joint and 0.25 to
        // blendJoint.
        if (style.blendJoint >= 0 && blend > 0.0f) {
            _mesh.joints.emplace_back(joint, static_cast<std::uint16_t>(style.blendJoint), 0, 0);
            _mesh.weights.emplace_back(1.0f - blend, blend, 0.0f, 0.0f);
        } else {
            _mesh.joints.emplace_back(joint, 0, 0, 0);
            _mesh.weights.emplace_back(1.0f, 0.0f, 0.0f, 0.0f);
        }
    }
    return static_cast<std::uint32_t>(_mesh.positions.size() - 1);
}

// Callers need not care about corner order: if the triangle's cross product points against its
// corners' facing, two corners are swapped. For (0, 0, 0), (1, 0, 0), (0, 1, 0) the product is +Z,
// so with a facing of -Z the order becomes a, c, b.
void MeshBuilder::AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const glm::vec3& pa = _mesh.positions[a];
    const glm::vec3 facing = glm::cross(_mesh.positions[b] - pa, _mesh.positions[c] - pa);
    // Uses _facing instead of the mesh normals, so a strong normalBend cannot turn a triangle
    // over.
    const glm::vec3 normal = _facing[a] + _facing[b] + _facing[c];
    auto& indices = Current().indices;
    if (glm::dot(facing, normal) < 0.0f) {
        std::swap(b, c);
    }
    indices.insert(indices.end(), {a, b, c});
}

// The corners must follow each other around the outline, since the quad is split along a to c.
void MeshBuilder::AddQuadIndices(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    AddTriangle(a, b, c);
    AddTriangle(a, c, d);
}

void MeshBuilder::AddEllipsoid(glm::vec3 centre, glm::vec3 radii, const ShapeStyle& style, int rings,
                               int segments) {
    // A full ellipsoid is a shell whose every column runs down to the lower pole.
    AddShell(centre, radii, [](float) { return std::numbers::pi_v<float>; }, style, rings, segments);
}

// Lays out columns from the top pole down to the angle polarLimit gives for each direction. The
// vertices of one column are consecutive, rings + 1 of them.
void MeshBuilder::AddShell(glm::vec3 centre, glm::vec3 radii, const std::function<float(float)>& polarLimit,
                           const ShapeStyle& style, int rings, int segments) {
    const auto first = static_cast<std::uint32_t>(_mesh.positions.size());
    // The last column repeats the first one's positions with u = 1 instead of 0, so the picture
    // does not run backwards across the seam.
    const int columns = segments + 1;
    for (int i = 0; i < columns; ++i) {
        const float around = static_cast<float>(i) / static_cast<float>(segments);
        const float limit = std::clamp(polarLimit(around), 0.0f, std::numbers::pi_v<float>);
        const glm::vec3 horizontal = Around(around);
        for (int j = 0; j <= rings; ++j) {
            const float polar = limit * static_cast<float>(j) / static_cast<float>(rings);
            const glm::vec3 unit{horizontal.x * std::sin(polar), std::cos(polar), horizontal.z * std::sin(polar)};
            const glm::vec3 offset = unit * radii;
            // At the poles the offset vanishes sideways; the unit direction still
            // gives the right normal there.
            const glm::vec3 normal = unit / radii;
            // v follows the angle itself, not the share of the limit: a column ending at half of
            // pi uses only the upper half of the picture, and a detail keeps its height whatever
            // the limit.
            AddVertex(centre + offset, normal, Lerp(style.uv, around, polar / std::numbers::pi_v<float>), style);
        }
    }
    for (int i = 0; i < segments; ++i) {
        for (int j = 0; j < rings; ++j) {
            // With 8 rings, column 2 and row 3 give first + 21, and its neighbour in the next
            // column is first + 30.
            const std::uint32_t a = first + static_cast<std::uint32_t>(i * (rings + 1) + j);
            const std::uint32_t b = a + static_cast<std::uint32_t>(rings + 1);
            if (j == 0) {
                AddTriangle(a, b + 1, a + 1);  // the top row meets at the pole
            } else {
                AddQuadIndices(a, b, b + 1, a + 1);
            }
        }
    }
}

void MeshBuilder::AddTube(glm::vec3 from, glm::vec3 to, float radius, const ShapeStyle& style, bool capped,
                          int segments) {
    const TubeRing rings[] = {{0.0f, glm::vec2(radius)}, {1.0f, glm::vec2(radius)}};
    AddTube(from, to, rings, style, capped, segments);
}

// The ends must differ, as the axis is normalised. Rings are given in order from `from` to `to`,
// with t as the fraction of the way.
void MeshBuilder::AddTube(glm::vec3 from, glm::vec3 to, std::span<const TubeRing> rings, const ShapeStyle& style,
                          bool capped, int segments) {
    if (rings.size() < 2) {
        throw ArgumentException("A tube needs at least two rings.");
    }
    const glm::vec3 axis = glm::normalize(to - from);
    // A frame across the tube: `front` toward the content's front, `side`
    // toward +X for an upright tube whichever way it runs.
    glm::vec3 front = Front - axis * glm::dot(Front, axis);
    // A tube running along Z leaves nothing of Front after the projection, so up is used instead.
    if (glm::length(front) < 1e-4f) {
        front = glm::vec3(0.0f, 1.0f, 0.0f);
    }
    front = glm::normalize(front);
    // Pointing the axis downward first keeps `side` the same when the ends are exchanged: down (0,
    // -1, 0) crossed with front (0, 0, -1) is +X.
    const glm::vec3 down = axis.y > 0.0f ? -axis : axis;
    const glm::vec3 side = glm::normalize(glm::cross(down, front));

    const auto ringPoint = [&](const TubeRing& ring, float around, glm::vec3& normal) {
        const float s = std::sin(Tau * around);
        const float c = -std::cos(Tau * around);
        // Dividing by the radii gives the normal of an ellipse, so neither radius may be zero. The
        // normal has no part along the axis, even between rings of different size.
        normal = side * (s / ring.radius.x) + front * (c / ring.radius.y);
        return from + (to - from) * ring.t + side * (s * ring.radius.x) + front * (c * ring.radius.y);
    };

    const auto first = static_cast<std::uint32_t>(_mesh.positions.size());
    const int columns = segments + 1;
    const auto ringCount = static_cast<int>(rings.size());
    for (int i = 0; i < columns; ++i) {
        const float around = static_cast<float>(i) / static_cast<float>(segments);
        for (const TubeRing& ring : rings) {
            glm::vec3 normal;
            const glm::vec3 position = ringPoint(ring, around, normal);
            // ring.t is both v and the joint blend, so the tube passes from joint at `from` to
            // blendJoint at `to`.
            AddVertex(position, normal, Lerp(style.uv, around, ring.t), style, ring.t);
        }
    }
    for (int i = 0; i < segments; ++i) {
        for (int j = 0; j + 1 < ringCount; ++j) {
            const std::uint32_t a = first + static_cast<std::uint32_t>(i * ringCount + j);
            const std::uint32_t b = a + static_cast<std::uint32_t>(ringCount);
            AddQuadIndices(a, b, b + 1, a + 1);
        }
    }
    if (!capped) {
        return;
    }
    // Caps get their own vertices, because their normals point along the axis and the wall's point
    // outward. All share one uv, so a cap shows a single spot of the picture.
    for (const TubeRing* ring : {&rings.front(), &rings.back()}) {
        const glm::vec3 outward = ring == &rings.front() ? -axis : axis;
        const glm::vec2 centreUv = Lerp(style.uv, 0.5f, ring->t);
        const std::uint32_t centre = AddVertex(from + (to - from) * ring->t, outward, centreUv, style, ring->t);
        for (int i = 0; i < segments; ++i) {
            const float a0 = static_cast<float>(i) / static_cast<float>(segments);
            const float a1 = static_cast<float>(i + 1) / static_cast<float>(segments);
            glm::vec3 unused;
            const std::uint32_t p0 = AddVertex(ringPoint(*ring, a0, unused), outward, centreUv, style, ring->t);
            const std::uint32_t p1 = AddVertex(ringPoint(*ring, a1, unused), outward, centreUv, style, ring->t);
            AddTriangle(centre, p0, p1);
        }
    }
}

// Each face has four vertices of its own, 24 in all, which keeps the edges sharp, and each shows
// the whole uv rectangle.
void MeshBuilder::AddBox(glm::vec3 centre, glm::vec3 halfSize, const ShapeStyle& style) {
    for (int axis = 0; axis < 3; ++axis) {
        for (const float sign : {-1.0f, 1.0f}) {
            glm::vec3 normal(0.0f);
            normal[axis] = sign;
            const int uAxis = (axis + 1) % 3;
            const int vAxis = (axis + 2) % 3;
            std::uint32_t corners[4];
            const float us[] = {-1.0f, 1.0f, 1.0f, -1.0f};
            const float vs[] = {-1.0f, -1.0f, 1.0f, 1.0f};
            for (int k = 0; k < 4; ++k) {
                glm::vec3 offset = normal * halfSize;
                offset[uAxis] = us[k] * halfSize[uAxis];
                offset[vAxis] = vs[k] * halfSize[vAxis];
                // v is turned over, so the corner with the highest vAxis value takes the top of
                // the picture.
                const glm::vec2 uv = Lerp(style.uv, (us[k] + 1.0f) * 0.5f, (1.0f - vs[k]) * 0.5f);
                corners[k] = AddVertex(centre + offset, normal, uv, style);
            }
            AddQuadIndices(corners[0], corners[1], corners[2], corners[3]);
        }
    }
}

void MeshBuilder::AddQuad(glm::vec3 centre, glm::vec2 halfSize, const ShapeStyle& style) {
    // Starts at the upper +X corner, which AddFlat gives u = 0 and v = 0.
    const glm::vec2 outline[] = {{halfSize.x, halfSize.y},
                                 {-halfSize.x, halfSize.y},
                                 {-halfSize.x, -halfSize.y},
                                 {halfSize.x, -halfSize.y}};
    glm::vec2 moved[4];
    for (int k = 0; k < 4; ++k) {
        moved[k] = outline[k] + glm::vec2(centre);
    }
    // Two triangles over the corners; no centre vertex is needed for a quad.
    AddFlat(moved, {}, centre.z, style, false);
}

void MeshBuilder::AddBand(std::span<const glm::vec2> outer, std::span<const glm::vec2> inner, float depth,
                          const ShapeStyle& style, bool twoSided) {
    // Point k of one outline is joined to point k of the other, so both must also run the same way
    // from matching starts.
    if (outer.size() != inner.size() || outer.size() < 3) {
        throw ArgumentException("A band needs two outlines of the same number (at least 3) of points.");
    }
    AddFlat(outer, inner, depth, style, twoSided);
}

void MeshBuilder::AddPolygon(std::span<const glm::vec2> outline, float depth, const ShapeStyle& style,
                             bool twoSided) {
    if (outline.size() < 3) {
        throw ArgumentException("A polygon needs at least 3 points.");
    }
    AddFlat(outline, {}, depth, style, twoSided);
}

// Flat shapes take their picture from the outline's bounds, with u from the
// +X edge, which a viewer at the front sees on the left.
void MeshBuilder::AddFlat(std::span<const glm::vec2> outline, std::span<const glm::vec2> inner, float depth,
                          const ShapeStyle& style, bool twoSided) {
    glm::vec2 low = outline.front();
    glm::vec2 high = outline.front();
    for (const glm::vec2& p : outline) {
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    // The small minimum avoids dividing by zero when all points lie on one line.
    const glm::vec2 size = glm::max(high - low, glm::vec2(1e-6f));
    // For x from -1 to 1, a point at 0.5 gets u = (1 - 0.5) / 2 = 0.25.
    const auto uvOf = [&](glm::vec2 p) { return Lerp(style.uv, (high.x - p.x) / size.x, (high.y - p.y) / size.y); };
    const auto n = static_cast<std::uint32_t>(outline.size());

    // The second pass repeats the shape facing +Z with the same uvs, so the picture appears
    // mirrored from behind.
    for (int face = 0; face < (twoSided ? 2 : 1); ++face) {
        const glm::vec3 normal(0.0f, 0.0f, face == 0 ? -1.0f : 1.0f);
        const auto vertex = [&](glm::vec2 p) { return AddVertex(glm::vec3(p, depth), normal, uvOf(p), style); };
        const auto first = static_cast<std::uint32_t>(_mesh.positions.size());
        for (const glm::vec2& p : outline) {
            vertex(p);
        }
        if (!inner.empty()) {
            for (const glm::vec2& p : inner) {
                vertex(p);
            }
            for (std::uint32_t k = 0; k < n; ++k) {
                // The remainder joins the last point back to the first. Inner points start at
                // first + n.
                const std::uint32_t next = (k + 1) % n;
                AddQuadIndices(first + k, first + next, first + n + next, first + n + k);
            }
        } else if (n == 4) {
            AddQuadIndices(first, first + 1, first + 2, first + 3);
        } else {
            // Other outlines become a fan around the mean of their points, so each edge must be in
            // plain view from there for the triangles not to overlap.
            glm::vec2 centroid(0.0f);
            for (const glm::vec2& p : outline) {
                centroid += p / static_cast<float>(n);
            }
            const std::uint32_t centre = vertex(centroid);
            for (std::uint32_t k = 0; k < n; ++k) {
                AddTriangle(centre, first + k, first + (k + 1) % n);
            }
        }
    }
}

// Returns a copy, so shapes can still be added afterwards.
MeshData MeshBuilder::Finish() const {
    if (_mesh.positions.empty()) {
        throw ArgumentException("The mesh has no shapes.");
    }
    // Either no vertex or every vertex is skinned; a mixture would leave joints and weights
    // shorter than the positions.
    if (_skinnedVertices != 0 && _skinnedVertices != static_cast<int>(_mesh.positions.size())) {
        throw ArgumentException("The mesh mixes skinned and rigid shapes.");
    }
    return _mesh;
}

}  // namespace Lumek::Content
