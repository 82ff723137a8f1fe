/*
 * Turns a parsed glTF's materials and images into the player's records, checking references and
 * extras on the way. ReadMaterials and ReadPictures each append one result per glTF entry, in file
 * order, so a glTF index is also the index of its result; a material's baseColorImage relies on
 * this to name its picture. The two can run in either order, because materials check image indices
 * against the glTF and not against the pictures already read.
 */
#include "engine/assets/GltfMaterials.h"

#include "engine/assets/GltfSamplers.h"

namespace Lumek::Gltf {

namespace {

glm::vec4 Colour(const GltfContext& context, const tinygltf::Value& value, const std::string& owner)
{
    // The length is checked first, so Get(i) below stays within the array.
    if (!value.IsArray() || value.ArrayLen() != 4)
        context.Fail(owner + " is not a colour of four numbers");
    glm::vec4 colour;
    for (int i = 0; i < 4; ++i) {
        const tinygltf::Value& component = value.Get(i);
        // Whole numbers count as numbers too: [1, 0, 0, 1] becomes (1.0, 0.0, 0.0, 1.0). The range
        // is not limited.
        if (!component.IsNumber())
            context.Fail(owner + " is not a colour of four numbers");
        colour[i] = static_cast<float>(component.GetNumberAsDouble());
    }
    return colour;
}

void ReadExtras(const GltfContext& context, const tinygltf::Value& extras, ModelData::Material& material,
                const std::string& owner)
{
    // Extras are optional, so a material without them keeps the defaults of ModelData::Material.
    if (!extras.IsObject())
        return;
    if (extras.Has("shader")) {
        const tinygltf::Value& shader = extras.Get("shader");
        if (!shader.IsString())
            context.Fail(owner + " has an extras.shader that is not a name");
        material.shader = shader.Get<std::string>();
    }
    if (extras.Has("colors")) {
        const tinygltf::Value& colors = extras.Get("colors");
        if (!colors.IsObject())
            context.Fail(owner + " has an extras.colors that is not an object");
        // The key becomes part of the owner, so an error names the exact entry, such as "material
        // 2 extras.colors.rim".
        for (const std::string& name : colors.Keys())
            material.colors[name] = Colour(context, colors.Get(name), owner + " extras.colors." + name);
    }
}

} // namespace

std::vector<ModelData::Material> ReadMaterials(const GltfContext& context)
{
    const tinygltf::Model& gltf = context.Gltf();
    std::vector<ModelData::Material> materials;
    for (std::size_t i = 0; i < gltf.materials.size(); ++i) {
        const tinygltf::Material& gltfMaterial = gltf.materials[i];
        const std::string owner = "material " + std::to_string(i);
        ModelData::Material material;
        material.name = gltfMaterial.name;
        const tinygltf::PbrMetallicRoughness& pbr = gltfMaterial.pbrMetallicRoughness;
        // tinygltf fills in four ones when the file gives no factor, so a material without a base
        // colour passes this check.
        if (pbr.baseColorFactor.size() != 4)
            context.Fail(owner + " has a base colour of " + std::to_string(pbr.baseColorFactor.size()) +
                         " numbers; expected 4");
        for (int c = 0; c < 4; ++c)
            material.baseColor[c] = static_cast<float>(pbr.baseColorFactor[static_cast<std::size_t>(c)]);
        const int texture = pbr.baseColorTexture.index;
        context.CheckOptionalIndex(texture, gltf.textures.size(), "texture", owner);
        if (texture >= 0) {
            // A material names a texture and the texture names an image: texture 5 with source 2
            // gives baseColorImage 2. A texture without a source has -1 here and fails, since
            // CheckIndex allows no "none".
            const int source = gltf.textures[static_cast<std::size_t>(texture)].source;
            context.CheckIndex(source, gltf.images.size(), "image", "texture " + std::to_string(texture));
            material.baseColorImage = source;
            material.baseColorSampling = ReadSampler(context, texture);
        }
        ReadExtras(context, gltfMaterial.extras, material, owner);
        materials.push_back(std::move(material));
    }
    return materials;
}

std::vector<ModelData::Picture> ReadPictures(GltfContext& context, GltfAccessors& accessors)
{
    const tinygltf::Model& gltf = context.Gltf();
    std::vector<ModelData::Picture> pictures;
    for (std::size_t i = 0; i < gltf.images.size(); ++i) {
        const tinygltf::Image& image = gltf.images[i];
        const std::string owner = "image " + std::to_string(i);
        ModelData::Picture picture;
        picture.name = image.name;
        picture.mimeType = image.mimeType;
        if (image.bufferView >= 0) {
            picture.bytes = accessors.ReadView(image.bufferView, owner);
        } else {
            // The parser stores bytes only for data URIs, so an image with neither a view nor
            // bytes has its data elsewhere.
            if (image.image.empty())
                context.Fail(owner + " is not embedded (it refers to '" + image.uri + "')");
            // Charged before the copy, so an oversized picture fails before it takes more memory.
            context.Charge(image.image.size(), owner);
            picture.bytes = image.image;
        }
        pictures.push_back(std::move(picture));
    }
    return pictures;
}

} // namespace Lumek::Gltf
