/*
 * Builds clothes as shells a little wider than the body and bound to its bones, so that they bend
 * with it. Helpers for the torso, collar, sleeves and trousers add overlapping tubes and
 * ellipsoids to one mesh, and the texture region given to a shape decides which part of the
 * picture it shows. Glb wraps a finished mesh with its own copy of the skeleton and a skin. TorsoV
 * links mesh and picture by turning a height into a texture row.
 */
#include "Garments.h"

#include "BodyShape.h"
#include "MeshBuilder.h"
#include "SkeletonLayout.h"
#include "UvRegions.h"

namespace Lumek::Content {

namespace {

constexpr float Depth = SkeletonLayout::BodyDepth;
const char* const Sides[] = {"R", "L"};

std::string Bone(const char* part, const char* side) { return std::string(part) + "_" + side; }

glm::vec3 Along(const std::string& from, const std::string& to, float t) {
    return glm::mix(BodyShape::At(from), BodyShape::At(to), t);
}

// The upper half (t 0 to 0.5) or lower half (0.5 to 1) of a region.
UvRect Half(const UvRect& rect, bool lower) {
    const float middle = (rect.min.y + rect.max.y) * 0.5f;
    return lower ? UvRect{{rect.min.x, middle}, rect.max} : UvRect{rect.min, {rect.max.x, middle}};
}

void Torso(MeshBuilder& mesh, float top, float bottom, float grow) {
    const auto rings = BodyShape::TorsoRings(top, bottom, grow);
    mesh.AddTube({0.0f, top, Depth}, {0.0f, bottom, Depth}, rings,
                 BodyShape::Blend("chest", "spine", UvRegions::GarmentBody), false);
}

void Collar(MeshBuilder& mesh, float top, glm::vec2 radius, const UvRect& uv) {
    // Callers pass a top 0.02 or 0.03 above the torso's, so with its height of 0.04 the collar
    // still overlaps the torso by 0.02 or 0.01.
    const TubeRing rings[] = {{0.0f, radius}, {1.0f, radius + 0.006f}};
    mesh.AddTube({0.0f, top, Depth}, {0.0f, top - 0.04f, Depth}, rings, BodyShape::On("chest", uv), false);
}

// A sleeve over the shoulder, down to `reach` (0 to 1) of the upper arm.
void ShortSleeve(MeshBuilder& mesh, const char* side, float reach, glm::vec2 radius) {
    const std::string upper = Bone("upperarm", side);
    const std::string lower = Bone("lowerarm", side);
    const ShapeStyle style = BodyShape::On(upper, UvRegions::GarmentSleeve);
    mesh.AddEllipsoid(BodyShape::At(upper, {0.0f, -0.005f, 0.0f}), glm::vec3(radius.x + 0.004f, radius.x - 0.002f, radius.x + 0.004f),
                      style);
    const TubeRing rings[] = {{0.0f, radius}, {1.0f, radius - 0.008f}};
    mesh.AddTube(BodyShape::At(upper, {0.0f, 0.02f, 0.0f}), Along(upper, lower, reach), rings, style, false);
}

// A sleeve down to the wrist, ending in a cuff.
void LongSleeve(MeshBuilder& mesh, const char* side, float radius) {
    const std::string upper = Bone("upperarm", side);
    const std::string lower = Bone("lowerarm", side);
    const std::string hand = Bone("hand", side);
    // The upper sleeve ends at the elbow 0.008 narrower, and the elbow ball and lower tube take up
    // that radius: 0.068 gives 0.06 there, then 0.053 near the wrist.
    ShortSleeve(mesh, side, 1.0f, glm::vec2(radius, radius - 0.002f));
    mesh.AddEllipsoid(BodyShape::At(lower), glm::vec3(radius - 0.008f), BodyShape::On(lower, UvRegions::GarmentSleeve));
    const TubeRing rings[] = {{0.0f, glm::vec2(radius - 0.008f)}, {1.0f, glm::vec2(radius - 0.015f)}};
    mesh.AddTube(BodyShape::At(lower), Along(lower, hand, 0.85f), rings, BodyShape::On(lower, UvRegions::GarmentSleeve),
                 false);
    // The cuff starts at 0.8, before the sleeve ends at 0.85, and is 0.003 wider than that end, so
    // it covers the edge.
    mesh.AddTube(Along(lower, hand, 0.8f), Along(lower, hand, 1.0f), radius - 0.012f,
                 BodyShape::On(lower, UvRegions::GarmentTrim), false);
}

void Trouser(MeshBuilder& mesh, const char* side) {
    const std::string upper = Bone("upperleg", side);
    const std::string lower = Bone("lowerleg", side);
    const std::string foot = Bone("foot", side);
    // The thigh shows the upper half of the leg region, the knee and shin the lower half. The
    // suit's orange band, at 0.45 to 0.62 of that region, straddles the split at 0.5 and so falls
    // around the knee.
    const TubeRing thigh[] = {{0.0f, {0.09f, 0.092f}}, {1.0f, {0.072f, 0.072f}}};
    mesh.AddTube(BodyShape::At(upper, {0.0f, 0.02f, 0.0f}), BodyShape::At(lower), thigh,
                 BodyShape::On(upper, Half(UvRegions::GarmentLeg, false)), false);
    mesh.AddEllipsoid(BodyShape::At(lower), glm::vec3(0.072f), BodyShape::On(lower, Half(UvRegions::GarmentLeg, true)));
    const TubeRing shin[] = {{0.0f, glm::vec2(0.07f)}, {1.0f, glm::vec2(0.058f)}};
    mesh.AddTube(BodyShape::At(lower), BodyShape::At(foot, {0.0f, 0.03f, 0.0f}), shin,
                 BodyShape::On(lower, Half(UvRegions::GarmentLeg, true)), false);
    // A boot over the shoe.
    mesh.AddTube(BodyShape::At(foot, {0.0f, 0.07f, 0.0f}), BodyShape::At(foot, {0.0f, -0.01f, 0.0f}), 0.062f,
                 BodyShape::On(foot, UvRegions::GarmentTrim), false);
    // Same centre as the body's shoe and 0.008 to 0.01 larger on each axis, so the shoe stays
    // inside.
    mesh.AddEllipsoid(BodyShape::At(foot, {0.0f, -0.025f, -0.035f}), {0.066f, 0.058f, 0.115f},
                      BodyShape::On(foot, UvRegions::GarmentTrim));
}

}  // namespace

float Garments::TorsoV(float y, float top, float bottom) {
    const UvRect& body = UvRegions::GarmentBody;
    return body.min.y + (body.max.y - body.min.y) * (top - y) / (top - bottom);
}

MeshData Garments::Tee() {
    MeshBuilder mesh;
    mesh.BeginSubmesh(0);
    Torso(mesh, TeeTop, TeeBottom, 0.014f);
    Collar(mesh, TeeTop + 0.02f, {0.068f, 0.062f}, UvRegions::GarmentTrim);
    for (const char* side : Sides) {
        ShortSleeve(mesh, side, 0.5f, {0.066f, 0.064f});
    }
    return mesh.Finish();
}

MeshData Garments::Hoodie() {
    MeshBuilder mesh;
    mesh.BeginSubmesh(0);
    Torso(mesh, HoodieTop, HoodieBottom, 0.024f);
    Collar(mesh, HoodieTop + 0.03f, {0.075f, 0.07f}, UvRegions::GarmentSleeve);
    // The hood lies folded behind the neck.
    mesh.AddEllipsoid({0.0f, 0.43f, Depth + 0.075f}, {0.15f, 0.07f, 0.095f}, BodyShape::On("chest", UvRegions::GarmentSleeve));
    for (const char* side : Sides) {
        LongSleeve(mesh, side, 0.068f);
    }
    // Two drawstrings hanging at the front.
    for (const float x : {-0.035f, 0.035f}) {
        // The torso's front radius at 0.35 plus 0.008 keeps the strings in front of the cloth; the
        // 0.024 must match the grow given to Torso above.
        const float front = BodyShape::TorsoRadius(0.35f, 0.024f).y + 0.008f;
        mesh.AddTube({x, 0.41f, Depth - front}, {x * 1.15f, 0.29f, Depth - front - 0.004f}, 0.006f,
                     BodyShape::On("chest", UvRegions::GarmentLeg), true, 8);
    }
    return mesh.Finish();
}

MeshData Garments::Suit() {
    MeshBuilder mesh;
    mesh.BeginSubmesh(0);
    Torso(mesh, SuitTop, SuitBottom, 0.018f);
    Collar(mesh, SuitTop + 0.03f, {0.072f, 0.066f}, UvRegions::GarmentTrim);
    // Below the belt the torso's picture is plain, which suits the seat.
    mesh.AddEllipsoid({0.0f, -0.07f, Depth}, {0.172f, 0.112f, 0.112f},
                      BodyShape::On("hips", UvRect{{0.0f, 0.53f}, {1.0f, 0.58f}}));
    for (const char* side : Sides) {
        LongSleeve(mesh, side, 0.064f);
        Trouser(mesh, side);
    }
    return mesh.Finish();
}

std::vector<std::uint8_t> Garments::Glb(const std::string& name, const MeshData& mesh) {
    GltfBuilder gltf;
    const SkeletonLayout::Nodes nodes = SkeletonLayout::AddTo(gltf, name);
    gltf.AddMaterial(MaterialSpec::Unlit(name));
    // A skinned mesh is placed by its joints, not by its node, so hanging it under the root does
    // not move it.
    const int node = gltf.AddNode(name + "_mesh", nodes.root);
    gltf.SetMesh(node, gltf.AddMesh(name, mesh));
    gltf.SetSkin(node, gltf.AddSkin(nodes.joints, nodes.byName.at("hips")));
    return gltf.ToGlb();
}

}  // namespace Lumek::Content
