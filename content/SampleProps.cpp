/*
 * Builds the balloon as a self-contained glb: one unlit material with its picture embedded, and
 * one mesh under a single node.
 */
#include "SampleProps.h"

#include "GltfBuilder.h"
#include "MeshBuilder.h"
#include "SampleAnimations.h"
#include "SamplePictures.h"
#include "UvRegions.h"
#include "engine/image/PngEncoder.h"

namespace Lumek::Content {

std::vector<std::uint8_t> SampleProps::BalloonGlb() {
    GltfBuilder gltf;
    const std::vector<std::uint8_t> picture = PngEncoder().Encode(SamplePictures::Balloon());
    const int material = gltf.AddMaterial(MaterialSpec::Unlit(SampleAnimations::Balloon, gltf.AddPicture("balloon", picture, "image/png")));

    // In the hand bone's space: the fist hangs about 0.065 below the wrist.
    const float x = -0.006f;
    const float z = -0.03f;
    MeshBuilder mesh;
    mesh.BeginSubmesh(material);
    // The parts overlap so that no gap shows: the string ends at y = 0.64, the centre of the small
    // ellipsoid, which reaches from 0.62 to 0.66, and the large one starts at 0.795 - 0.145 =
    // 0.65.
    mesh.AddTube({x, -0.06f, z}, {x, 0.64f, z}, 0.005f, {UvRegions::BalloonString}, true, 6);
    mesh.AddEllipsoid({x, 0.64f, z}, {0.014f, 0.02f, 0.014f}, {UvRegions::BalloonSkin}, 6, 8);
    mesh.AddEllipsoid({x, 0.795f, z}, {0.12f, 0.145f, 0.12f}, {UvRegions::BalloonSkin}, 16, 32);
    const int node = gltf.AddNode(SampleAnimations::Balloon);
    gltf.SetMesh(node, gltf.AddMesh(SampleAnimations::Balloon, mesh.Finish()));
    return gltf.ToGlb();
}

}  // namespace Lumek::Content
