#pragma once
#include <functional>
#include <span>

#include "MeshData.h"

namespace Lumek::Content {

// A rectangle of a picture in texture coordinates ((0, 0) is the top left).
struct UvRect {
    glm::vec2 min{0.0f, 0.0f};
    glm::vec2 max{1.0f, 1.0f};
};

// How a shape is textured and skinned. With `joint` -1 the shape is rigid;
// otherwise it follows that joint, or, for tubes with a `blendJoint`, blends
// from `joint` at its start to `blendJoint` at its end. `normalBend` is added
// to every normal before it is normalised: toon shading then treats the shape
// as flatter toward that side (a face bent toward the front stays lit).
struct ShapeStyle {
    UvRect uv;
    int joint = -1;
    int blendJoint = -1;
    glm::vec3 normalBend{0.0f};  // shorter than 1, so no normal turns around
};

// One cross-section of a tube: at `t` (0 = start, 1 = end) the tube has the
// half-width `radius.x` sideways and the half-depth `radius.y` front to back.
struct TubeRing {
    float t = 0.0f;
    glm::vec2 radius{0.0f};
};

// Builds a MeshData from simple shapes, in glTF coordinates with the front of
// the content toward -Z. Round shapes wrap their picture once around: u runs
// from the back (0) over the +X side (0.25) and the front (0.5) to the -X side
// (0.75), so a picture's centre column lands on the front, seen unmirrored;
// v runs from the top (or a tube's start) downward. Triangles are wound
// counter-clockwise seen from the side their normals point to.
class MeshBuilder {
public:
    // Following shapes go into a new submesh drawn with that material.
    void BeginSubmesh(int material);

    void AddEllipsoid(glm::vec3 centre, glm::vec3 radii, const ShapeStyle& style, int rings = 12,
                      int segments = 24);
    // An ellipsoid surface from its top down to the polar angle `polarLimit(around)`
    // (0 at the top, pi at the bottom), `around` in [0, 1] as in the picture's u.
    void AddShell(glm::vec3 centre, glm::vec3 radii, const std::function<float(float around)>& polarLimit,
                  const ShapeStyle& style, int rings = 12, int segments = 24);
    // A tube along the segment from `from` to `to` with the given cross-sections.
    void AddTube(glm::vec3 from, glm::vec3 to, std::span<const TubeRing> rings, const ShapeStyle& style,
                 bool capped, int segments = 24);
    // A tube of constant radius.
    void AddTube(glm::vec3 from, glm::vec3 to, float radius, const ShapeStyle& style, bool capped,
                 int segments = 24);
    void AddBox(glm::vec3 centre, glm::vec3 halfSize, const ShapeStyle& style);
    // A flat quad facing the front (-Z); its picture is seen unmirrored from there.
    void AddQuad(glm::vec3 centre, glm::vec2 halfSize, const ShapeStyle& style);
    // A flat band between two closed outlines with the same number of points,
    // in the plane z = `depth`, facing the front, and the back too when `twoSided`.
    void AddBand(std::span<const glm::vec2> outer, std::span<const glm::vec2> inner, float depth,
                 const ShapeStyle& style, bool twoSided);
    // A flat polygon that every point of sees its centroid, like a star.
    void AddPolygon(std::span<const glm::vec2> outline, float depth, const ShapeStyle& style, bool twoSided);

    // The mesh so far. Throws ArgumentException when skinned and rigid shapes
    // were mixed or no shape was added.
    MeshData Finish() const;

private:
    std::uint32_t AddVertex(glm::vec3 position, glm::vec3 normal, glm::vec2 uv, const ShapeStyle& style,
                            float blend = 0.0f);
    void AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    void AddQuadIndices(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d);
    void AddFlat(std::span<const glm::vec2> outline, std::span<const glm::vec2> inner, float depth,
                 const ShapeStyle& style, bool twoSided);
    MeshData::Submesh& Current();

    MeshData _mesh;
    // The unbent normals, which decide which way each triangle faces.
    std::vector<glm::vec3> _facing;
    int _skinnedVertices = 0;
};

}  // namespace Lumek::Content
