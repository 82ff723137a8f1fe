/*
 * Builds a binary glTF with a skeleton, a skinned body made of overlapping ellipsoids and tubes,
 * and a separate face quad. Glb adds the bones first, because the body, its skin and the face
 * refer to the nodes that come back. Body gathers the geometry in three submeshes, placing shapes
 * by bone name and binding them to bones. Submeshes and materials meet by number, so the order in
 * which Glb adds the materials matters.
 */
#include "BuiltinSkeleton.h"

#include "BodyShape.h"
#include "MeshBuilder.h"
#include "Painter.h"
#include "SamplePictures.h"
#include "SkeletonLayout.h"
#include "engine/image/PngEncoder.h"

namespace Lumek::Content {

namespace {

// Submesh numbers that must equal the positions of the materials added in Glb: 0 skin, 1 denim, 2
// shoes. Reordering one side alone would put the wrong picture on the geometry.
enum Material { Skin, Denim, Shoes };

std::string Bone(const char* part, const char* side) { return std::string(part) + "_" + side; }

void Arm(MeshBuilder& mesh, const char* side) {
    const std::string upper = Bone("upperarm", side);
    const std::string lower = Bone("lowerarm", side);
    const std::string hand = Bone("hand", side);
    // R is the +x side, and any other letter is taken as the left. The sign mirrors the hand: its
    // main ellipsoid shifts 0.006 outward, the small one 0.012 inward and 0.038 forward.
    const float out = side[0] == 'R' ? 1.0f : -1.0f;
    mesh.AddEllipsoid(BodyShape::At(upper), glm::vec3(0.056f), BodyShape::On(upper));
    const TubeRing upperRings[] = {{0.0f, glm::vec2(0.05f)}, {1.0f, glm::vec2(0.043f)}};
    mesh.AddTube(BodyShape::At(upper), BodyShape::At(lower), upperRings, BodyShape::On(upper), false);
    // The ball fills the elbow when it bends; its radius of 0.043 equals the end of the upper tube
    // and the start of the lower one, so no step shows.
    mesh.AddEllipsoid(BodyShape::At(lower), glm::vec3(0.043f), BodyShape::On(lower));
    const TubeRing lowerRings[] = {{0.0f, glm::vec2(0.043f)}, {1.0f, glm::vec2(0.036f)}};
    mesh.AddTube(BodyShape::At(lower), BodyShape::At(hand), lowerRings, BodyShape::On(lower), false);
    mesh.AddEllipsoid(BodyShape::At(hand, {out * 0.006f, -0.065f, -0.005f}), {0.036f, 0.068f, 0.046f},
                      BodyShape::On(hand));
    mesh.AddEllipsoid(BodyShape::At(hand, {-out * 0.012f, -0.045f, -0.038f}), {0.017f, 0.03f, 0.018f},
                      BodyShape::On(hand));
}

void Leg(MeshBuilder& mesh, const char* side) {
    const std::string upper = Bone("upperleg", side);
    const std::string lower = Bone("lowerleg", side);
    const std::string foot = Bone("foot", side);
    const TubeRing thigh[] = {{0.0f, glm::vec2(0.066f)}, {1.0f, glm::vec2(0.056f)}};
    mesh.AddTube(BodyShape::At(upper), BodyShape::At(lower), thigh, BodyShape::On(upper), false);
    mesh.AddEllipsoid(BodyShape::At(lower), glm::vec3(0.056f), BodyShape::On(lower));
    const TubeRing shin[] = {{0.0f, glm::vec2(0.055f)}, {1.0f, glm::vec2(0.042f)}};
    mesh.AddTube(BodyShape::At(lower), BodyShape::At(foot), shin, BodyShape::On(lower), false);
}

MeshData Body() {
    const char* const sides[] = {"R", "L"};
    MeshBuilder mesh;
    mesh.BeginSubmesh(Skin);
    // The head's normals lean to the front, so that the face stays lit.
    ShapeStyle head = BodyShape::On("head");
    head.normalBend = {0.0f, 0.4f, -0.8f};
    mesh.AddEllipsoid(BodyShape::At("head", {0.0f, 0.175f, 0.0f}), {0.155f, 0.185f, 0.165f}, head, 16, 32);
    for (const float x : {-0.152f, 0.152f}) {
        mesh.AddEllipsoid(BodyShape::At("head", {x, 0.165f, 0.01f}), {0.028f, 0.042f, 0.03f}, head, 8, 12);
    }
    mesh.AddTube(BodyShape::At("neck", {0.0f, 0.1f, 0.0f}), BodyShape::At("neck", {0.0f, -0.04f, 0.0f}), 0.056f,
                 BodyShape::On("neck"), false);
    // The tube's ends and the limits given to TorsoRings are the same two heights and must be
    // changed together.
    mesh.AddTube({0.0f, 0.40f, SkeletonLayout::BodyDepth}, {0.0f, -0.02f, SkeletonLayout::BodyDepth},
                 BodyShape::TorsoRings(0.40f, -0.02f), BodyShape::Blend("chest", "spine"), true);
    for (const char* side : sides) {
        Arm(mesh, side);
        Leg(mesh, side);
    }

    mesh.BeginSubmesh(Denim);
    mesh.AddEllipsoid(BodyShape::At("hips", {0.0f, -0.03f, 0.0f}), {0.158f, 0.1f, 0.1f}, BodyShape::On("hips"));
    for (const char* side : sides) {
        const std::string upper = Bone("upperleg", side);
        // Wider than the thigh's 0.066 to 0.056, so that the skin stays hidden under the cloth.
        const TubeRing rings[] = {{0.0f, glm::vec2(0.083f)}, {1.0f, glm::vec2(0.075f)}};
        mesh.AddTube(BodyShape::At(upper, {0.0f, 0.03f, 0.0f}), BodyShape::At(upper, {0.0f, -0.2f, 0.0f}), rings,
                     BodyShape::On(upper), false);
    }

    mesh.BeginSubmesh(Shoes);
    for (const char* side : sides) {
        const std::string foot = Bone("foot", side);
        mesh.AddEllipsoid(BodyShape::At(foot, {0.0f, -0.025f, -0.035f}), {0.058f, 0.05f, 0.105f}, BodyShape::On(foot));
    }
    return mesh.Finish();
}

int Picture(GltfBuilder& gltf, const char* name, const Image& image) {
    const std::vector<std::uint8_t> png = PngEncoder().Encode(image);
    return gltf.AddPicture(name, png, "image/png");
}

}  // namespace

std::vector<std::uint8_t> BuiltinSkeleton::Glb() {
    GltfBuilder gltf;
    const SkeletonLayout::Nodes nodes = SkeletonLayout::AddTo(gltf);
    gltf.SetAnimationPlayer(nodes.root);

    MaterialSpec skin;
    skin.name = "skin";
    skin.shader = "Lumek/Unlit-Skin";
    skin.colors = {{"_SkinColor", Hex(BodyShape::SkinColour)},
                   {"_ShadowColor", Hex(BodyShape::ShadowColour)},
                   {"_LightColor", Hex(BodyShape::LightColour)}};
    gltf.AddMaterial(skin);
    gltf.AddMaterial(MaterialSpec::Unlit("denim", Picture(gltf, "denim", SamplePictures::Denim())));
    gltf.AddMaterial(MaterialSpec::Unlit("shoes", Picture(gltf, "shoes", SamplePictures::Shoes())));
    // The face comes fourth, after the three body materials; its number is kept for the quad's
    // submesh.
    const int faceMaterial = gltf.AddMaterial(MaterialSpec::Unlit("face", Picture(gltf, "face", SamplePictures::SmileFace())));

    const int body = gltf.AddNode(BodyObject, nodes.root);
    gltf.SetMesh(body, gltf.AddMesh(BodyObject, Body()));
    // A vertex names its joints by their position in this list, so the list's order must match the
    // numbering used when the body was bound.
    gltf.SetSkin(body, gltf.AddSkin(nodes.joints, nodes.byName.at("hips")));

    MeshBuilder face;
    face.BeginSubmesh(faceMaterial);
    face.AddQuad(BodyShape::FaceCentre, glm::vec2(BodyShape::FaceHalfSize), {});
    // The quad has no skin: as a child of the head node it follows that bone rigidly, and its
    // centre is measured from the head.
    const int faceNode = gltf.AddNode(FaceObject, nodes.byName.at("head"));
    gltf.SetMesh(faceNode, gltf.AddMesh(FaceObject, face.Finish()));
    return gltf.ToGlb();
}

}  // namespace Lumek::Content
