// Seeds of the archive target: asset archives holding every kind of asset,
// and bare glTF models (binary and JSON) for the reader.
#include <tiny_gltf.h>

#include <sstream>
#include <stdexcept>

#include "content/ArchiveBuilder.h"
#include "content/GltfBuilder.h"
#include "content/MeshBuilder.h"
#include "content/SampleAnimations.h"
#include "content/SampleContent.h"
#include "engine/image/JpegEncoder.h"
#include "engine/image/PngEncoder.h"
#include "fuzz/FuzzSeeds.h"

namespace LumekFuzz {
namespace {

using namespace Lumek::Content;
using Bytes = std::vector<std::uint8_t>;

// Red grows with x and green with y in integer steps: at width 4 red is 0, 63, 127, 191, so it
// stays below 255. Alpha falls by 8 a column (255, 247, 239, 231) and would wrap past column 31;
// the callers use widths 4 and 8.
Lumek::Image Gradient(int width, int height) {
    Lumek::Image image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height) * 4)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* pixel = &image.rgba[static_cast<std::size_t>(y * width + x) * 4];
            pixel[0] = static_cast<std::uint8_t>(x * 255 / width);
            pixel[1] = static_cast<std::uint8_t>(y * 255 / height);
            pixel[2] = 128;
            pixel[3] = static_cast<std::uint8_t>(255 - x * 8);
        }
    return image;
}

// A hat on two joints: a skinned mesh of two boxes with a textured and a
// skin-shaded material, an animation player on the root and two clips
// using every channel path and interpolation.
GltfBuilder HatModel() {
    GltfBuilder model;
    const int root = model.AddNode("Hat");
    model.SetAnimationPlayer(root);
    const int brim = model.AddNode("Brim", root, {0.0f, 0.1f, 0.0f});
    const int top = model.AddNode("Top", brim, {0.0f, 0.2f, 0.0f});
    const int body = model.AddNode("Body", root);

    // The indices the Add calls return link the parts, so a part is added before whatever names
    // it: the picture before its material, the materials before the submeshes, the nodes before
    // the skin.
    const Bytes png = Lumek::PngEncoder().Encode(Gradient(4, 4));
    const int picture = model.AddPicture("felt", png, "image/png");
    const int felt = model.AddMaterial(MaterialSpec::Unlit("felt", picture));
    MaterialSpec skin;
    skin.name = "band";
    skin.shader = "Lumek/Unlit-Skin";
    skin.colors = {{"_SkinColor", {1.0f, 0.8f, 0.6f, 1.0f}}, {"_ShadowColor", {0.5f, 0.3f, 0.3f, 1.0f}}};
    const int band = model.AddMaterial(skin);

    MeshBuilder mesh;
    mesh.BeginSubmesh(felt);
    // The joint is a position in the list given to AddSkin below, not a node index: 0 is brim and
    // 1 is top. Reordering that list would bind the boxes to the other nodes.
    mesh.AddBox({0.0f, 0.1f, 0.0f}, {0.3f, 0.02f, 0.3f}, ShapeStyle{.joint = 0});
    mesh.BeginSubmesh(band);
    mesh.AddBox({0.0f, 0.25f, 0.0f}, {0.15f, 0.1f, 0.15f}, ShapeStyle{.joint = 1});
    model.SetMesh(body, model.AddMesh("hat", mesh.Finish()));
    model.SetSkin(body, model.AddSkin({brim, top}));

    const glm::quat turned = glm::angleAxis(1.0f, glm::vec3(0.0f, 1.0f, 0.0f));
    // Top turns 1 radian about y by 0.5 s and is back at 1 s; the turned quaternion, in x, y, z, w
    // order, is about (0, 0.48, 0, 0.88). Brim holds height 0.1 until 0.5 s, then jumps to 0.15,
    // since Step does not blend.
    model.AddAnimation("spin", {{"Top", ChannelPath::Rotation, Interpolation::Linear, {0.0f, 0.5f, 1.0f},
                                 {{0, 0, 0, 1}, {turned.x, turned.y, turned.z, turned.w}, {0, 0, 0, 1}}},
                                {"Brim", ChannelPath::Translation, Interpolation::Step, {0.0f, 0.5f},
                                 {{0, 0.1f, 0, 0}, {0, 0.15f, 0, 0}}}});
    // A cubic spline key takes an in-tangent, a value and an out-tangent, so two keys need six
    // entries. The tangents bend y alone: halfway, x and z are 1.1 while y is 1.1 + 0.125 + 0.125
    // = 1.35.
    model.AddAnimation("pulse", {{"Top", ChannelPath::Scale, Interpolation::CubicSpline, {0.0f, 1.0f},
                                  {{0, 0, 0, 0}, {1, 1, 1, 0}, {0, 1, 0, 0}, {0, -1, 0, 0}, {1.2f, 1.2f, 1.2f, 0},
                                   {0, 0, 0, 0}}}});
    return model;
}

Bytes GltfText(GltfBuilder& model) {
    std::ostringstream text;
    // The two flags are pretty-printing and binary output; with both off the result is compact
    // JSON.
    if (!tinygltf::TinyGLTF().WriteGltfSceneToStream(&model.Model(), text, false, false))
        throw std::runtime_error("tinygltf could not write the hat model as .gltf");
    const std::string written = text.str();
    return Bytes(written.begin(), written.end());
}

}  // namespace

SeedCorpus ArchiveSeeds() {
    GltfBuilder hat = HatModel();
    const Bytes glb = hat.ToGlb();
    // Archives drops the extension before it loads an asset, so inside the archive hat.glb and
    // hat.txt share the name "hat", and the two felt pictures share "felt".
    SeedCorpus seeds{
        {"hat.glb", glb},
        {"hat.gltf", GltfText(hat)},
        {"every-kind.assetbundle", ArchiveBuilder()
                                       .Add("hat.glb", glb)
                                       .AddText("hat.txt", "a text asset")
                                       .AddText("notes.json", R"({"id":"notes","objects":[]})")
                                       .Add("felt.png", Lumek::PngEncoder().Encode(Gradient(8, 8)))
                                       .Add("felt.jpg", Lumek::EncodeJpeg(Gradient(8, 8), 80))
                                       .Finish()},
    };
    for (const auto& clip : SampleAnimations::Clips())
        if (clip.id == "wave") seeds["wave-clip.glb"] = SampleAnimations::ClipGlb(clip);
    // The smaller archives of the sample content, as the module reads them.
    for (const auto& [name, bytes] : SampleResourceFiles())
        if (name.ends_with(".assetbundle") && bytes.size() <= 8192) seeds["sample-" + name] = bytes;
    return seeds;
}

}  // namespace LumekFuzz
