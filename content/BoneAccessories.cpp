#include "BoneAccessories.h"

#include <cmath>
#include <numbers>

#include "BodyShape.h"
#include "GltfBuilder.h"
#include "MeshBuilder.h"
#include "Sdf.h"
#include "UvRegions.h"

namespace Lumek::Content {

namespace {

constexpr float Pi = std::numbers::pi_v<float>;
// Glasses sit just in front of the face quad.
constexpr float GlassesDepth = BodyShape::FaceCentre.z - 0.013f;

// 0 at the back of the head, 1 at the front, for `around` as in MeshBuilder.
float Frontness(float around) { return 0.5f - 0.5f * std::cos(2.0f * Pi * around); }

float Triangle(float x) { return std::abs(x - std::floor(x) - 0.5f) * 2.0f; }

// A rigid shape in the accessory's own (bone) space.
ShapeStyle Rigid(const UvRect& uv) { return {uv, -1, -1, glm::vec3(0.0f)}; }

std::vector<glm::vec2> Circle(glm::vec2 centre, float radius, int points) {
    std::vector<glm::vec2> outline;
    for (int i = 0; i < points; ++i) {
        const float a = 2.0f * Pi * static_cast<float>(i) / static_cast<float>(points);
        outline.push_back(centre + radius * glm::vec2(std::cos(a), std::sin(a)));
    }
    return outline;
}

glm::vec2 LensCentre(glm::vec2 eye, float outward) {
    const glm::vec3 onFace = BodyShape::OnFace(eye, BodyShape::FacePicture);
    return {onFace.x + (onFace.x > 0.0f ? outward : -outward), onFace.y};
}

// The bridge over the nose and the temples back to the ears.
void GlassesArms(MeshBuilder& mesh, float lensReach, float y) {
    const ShapeStyle frame = Rigid(UvRegions::GlassesFrame);
    mesh.AddTube({0.009f, y + 0.005f, GlassesDepth}, {-0.009f, y + 0.005f, GlassesDepth}, 0.0045f, frame, true, 8);
    for (const float side : {1.0f, -1.0f}) {
        const glm::vec3 lens{side * lensReach, y + 0.003f, GlassesDepth};
        const glm::vec3 hinge{side * 0.14f, y + 0.005f, GlassesDepth + 0.013f};
        const glm::vec3 ear{side * 0.162f, y - 0.002f, 0.0f};
        mesh.AddTube(lens, hinge, 0.0045f, frame, true, 8);
        mesh.AddTube(hinge, ear, 0.0045f, frame, true, 8);
    }
}

}  // namespace

MeshData BoneAccessories::HairShort() {
    MeshBuilder mesh;
    mesh.BeginSubmesh(0);
    // Down to the nape at the back, over the ears at the sides, a jagged
    // fringe above the brows at the front.
    mesh.AddShell({0.0f, 0.18f, 0.004f}, {0.172f, 0.2f, 0.183f},
                  [](float around) {
                      const float front = Frontness(around);
                      return Pi * (0.68f + (0.29f - 0.68f) * front + 0.03f * std::pow(front, 6.0f) * Triangle(around * 16.0f));
                  },
                  Rigid(UvRegions::HeadMain), 14, 48);
    return mesh.Finish();
}

MeshData BoneAccessories::HairBun() {
    MeshBuilder mesh;
    mesh.BeginSubmesh(0);
    // A fringe swept toward the body's left, a bun high at the back with a tie.
    mesh.AddShell({0.0f, 0.18f, 0.004f}, {0.17f, 0.198f, 0.181f},
                  [](float around) {
                      const float front = Frontness(around);
                      const float sweep = std::clamp((around - 0.4f) / 0.25f, 0.0f, 1.0f);
                      return Pi * (0.66f + (0.3f - 0.66f) * front + 0.05f * std::pow(front, 4.0f) * sweep);
                  },
                  Rigid(UvRegions::HeadMain), 14, 48);
    mesh.AddEllipsoid({0.0f, 0.375f, 0.07f}, {0.085f, 0.078f, 0.085f}, Rigid(UvRegions::HeadMain));
    mesh.AddEllipsoid({0.0f, 0.32f, 0.06f}, {0.062f, 0.022f, 0.062f}, Rigid(UvRegions::HeadAccent));
    return mesh.Finish();
}

MeshData BoneAccessories::Helmet() {
    MeshBuilder mesh;
    mesh.BeginSubmesh(0);
    mesh.AddShell({0.0f, 0.19f, 0.005f}, {0.188f, 0.212f, 0.198f},
                  [](float around) { return Pi * (0.56f + (0.38f - 0.56f) * Frontness(around)); },
                  Rigid(UvRegions::HeadMain), 14, 40);
    // A ridge over the crown and a visor at the front.
    mesh.AddEllipsoid({0.0f, 0.39f, 0.01f}, {0.032f, 0.028f, 0.19f}, Rigid(UvRegions::HeadAccent));
    mesh.AddEllipsoid({0.0f, 0.272f, -0.15f}, {0.15f, 0.02f, 0.075f}, Rigid(UvRegions::HeadAccent));
    return mesh.Finish();
}

MeshData BoneAccessories::GlassesRound() {
    MeshBuilder mesh;
    mesh.BeginSubmesh(0);
    for (const glm::vec2 eye : {BodyShape::RightEye, BodyShape::LeftEye}) {
        const glm::vec2 centre = LensCentre(eye, 0.0f);
        mesh.AddBand(Circle(centre, 0.04f, 32), Circle(centre, 0.032f, 32), GlassesDepth,
                     Rigid(UvRegions::GlassesFrame), true);
    }
    GlassesArms(mesh, LensCentre(BodyShape::RightEye, 0.0f).x + 0.04f, LensCentre(BodyShape::RightEye, 0.0f).y);
    return mesh.Finish();
}

MeshData BoneAccessories::GlassesStar() {
    MeshBuilder mesh;
    mesh.BeginSubmesh(0);
    for (const glm::vec2 eye : {BodyShape::RightEye, BodyShape::LeftEye}) {
        const glm::vec2 centre = LensCentre(eye, 0.006f);
        // Star outlines in the face's plane: y up, so the first point (a tip)
        // is turned to point up.
        const auto outer = Sdf::StarPoints(centre, 0.052f, 0.025f, 5, Pi);
        const auto inner = Sdf::StarPoints(centre, 0.042f, 0.018f, 5, Pi);
        mesh.AddBand(outer, inner, GlassesDepth, Rigid(UvRegions::GlassesFrame), true);
        mesh.AddPolygon(inner, GlassesDepth + 0.0015f, Rigid(UvRegions::GlassesLens), true);
    }
    GlassesArms(mesh, LensCentre(BodyShape::RightEye, 0.006f).x + 0.045f, LensCentre(BodyShape::RightEye, 0.0f).y);
    return mesh.Finish();
}

MeshData BoneAccessories::Backpack() {
    MeshBuilder mesh;
    mesh.BeginSubmesh(0);
    mesh.AddBox({0.0f, 0.0f, 0.17f}, {0.13f, 0.15f, 0.06f}, Rigid({}));
    return mesh.Finish();
}

std::vector<std::uint8_t> BoneAccessories::Glb(const std::string& name, const MeshData& mesh, bool twoSided) {
    GltfBuilder gltf;
    MaterialSpec material = MaterialSpec::Unlit(name);
    material.doubleSided = twoSided;
    gltf.AddMaterial(material);
    const int node = gltf.AddNode(name);
    gltf.SetMesh(node, gltf.AddMesh(name, mesh));
    return gltf.ToGlb();
}

}  // namespace Lumek::Content
