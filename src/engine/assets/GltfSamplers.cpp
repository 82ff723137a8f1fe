/*
 * Turns the sampler of one glTF texture into the engine's texture settings. ReadSampler starts
 * from the trilinear, repeating default, returns it as it is for a texture without a sampler, and
 * otherwise overwrites both filters and both wrap modes through the helpers above it. A value that
 * no helper knows ends in FailValue, which reports it through the context with the sampler's index
 * and the member's name instead of putting a default in its place.
 */
#include "engine/assets/GltfSamplers.h"

#include <string>

namespace Lumek::Gltf {

namespace {

using Gl::MipmapFilter;
using Gl::TextureFilter;
using Gl::TextureWrap;

// tinygltf's value for a filter the sampler leaves out.
constexpr int Unset = -1;

// Marked noreturn so that the switches below can end in it without returning a value; this relies
// on the context's Fail throwing.
[[noreturn]] void FailValue(const GltfContext& context, const std::string& owner, const char* member, int value)
{
    context.Fail(owner + " has a " + member + " of " + std::to_string(value) + ", which is no glTF value for it");
}

TextureFilter MagFilter(const GltfContext& context, int value, const std::string& owner)
{
    switch (value) {
    case Unset:
    case TINYGLTF_TEXTURE_FILTER_LINEAR: return TextureFilter::Linear;
    case TINYGLTF_TEXTURE_FILTER_NEAREST: return TextureFilter::Nearest;
    default: FailValue(context, owner, "magFilter", value);
    }
}

// glTF's minification filter names both the filter within a level and the
// one between mipmap levels.
void MinFilter(const GltfContext& context, int value, const std::string& owner, Gl::TextureSettings& settings)
{
    struct Mapping {
        int value;
        TextureFilter filter;
        MipmapFilter mipmaps;
    };
    // An omitted filter gets the same pair as LINEAR_MIPMAP_LINEAR. In the names the first word is
    // the filter within a level and the last the one between levels: NEAREST_MIPMAP_LINEAR becomes
    // Nearest with Linear mipmaps.
    static constexpr Mapping Mappings[] = {
        {Unset, TextureFilter::Linear, MipmapFilter::Linear},
        {TINYGLTF_TEXTURE_FILTER_NEAREST, TextureFilter::Nearest, MipmapFilter::None},
        {TINYGLTF_TEXTURE_FILTER_LINEAR, TextureFilter::Linear, MipmapFilter::None},
        {TINYGLTF_TEXTURE_FILTER_NEAREST_MIPMAP_NEAREST, TextureFilter::Nearest, MipmapFilter::Nearest},
        {TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_NEAREST, TextureFilter::Linear, MipmapFilter::Nearest},
        {TINYGLTF_TEXTURE_FILTER_NEAREST_MIPMAP_LINEAR, TextureFilter::Nearest, MipmapFilter::Linear},
        {TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR, TextureFilter::Linear, MipmapFilter::Linear},
    };
    for (const Mapping& mapping : Mappings)
        if (mapping.value == value) {
            settings.minFilter = mapping.filter;
            settings.mipmaps = mapping.mipmaps;
            return;
        }
    FailValue(context, owner, "minFilter", value);
}

// There is no case for Unset: tinygltf fills in repeat for a wrap mode the file leaves out, so -1
// fails here like other unknown values.
TextureWrap Wrap(const GltfContext& context, int value, const std::string& owner, const char* member)
{
    switch (value) {
    case TINYGLTF_TEXTURE_WRAP_REPEAT: return TextureWrap::Repeat;
    case TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE: return TextureWrap::Clamp;
    case TINYGLTF_TEXTURE_WRAP_MIRRORED_REPEAT: return TextureWrap::MirroredRepeat;
    default: FailValue(context, owner, member, value);
    }
}

} // namespace

Gl::TextureSettings ReadSampler(const GltfContext& context, int texture)
{
    const tinygltf::Model& gltf = context.Gltf();
    const int index = gltf.textures[static_cast<std::size_t>(texture)].sampler;
    // Has to come before the lookup below, which indexes the samplers unchecked.
    context.CheckOptionalIndex(index, gltf.samplers.size(), "sampler", "texture " + std::to_string(texture));
    Gl::TextureSettings settings = Gl::TextureSettings::TrilinearRepeat();
    if (index < 0)
        return settings;
    const tinygltf::Sampler& sampler = gltf.samplers[static_cast<std::size_t>(index)];
    const std::string owner = "sampler " + std::to_string(index);
    settings.magFilter = MagFilter(context, sampler.magFilter, owner);
    MinFilter(context, sampler.minFilter, owner, settings);
    settings.wrapU = Wrap(context, sampler.wrapS, owner, "wrapS");
    settings.wrapV = Wrap(context, sampler.wrapT, owner, "wrapT");
    return settings;
}

} // namespace Lumek::Gltf
