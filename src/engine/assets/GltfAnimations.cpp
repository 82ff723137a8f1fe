/*
 * Converts glTF animations into the engine's own channels of key times and values. For each
 * channel it resolves the animated property, skips what the player does not animate, then reads
 * the sampler's times and values through the shared accessors and converts them to engine
 * coordinates. The count of values is checked against the count of keys once both are known. Any
 * violation ends the whole read through the context's Fail.
 */
#include "engine/assets/GltfAnimations.h"

#include "engine/assets/GltfCoordinates.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace Lumek::Gltf {

namespace {

using Path = ModelData::Path;
using Interpolation = ModelData::Interpolation;

// The path of a channel the player animates; none for morph weights, which
// it does not have.
std::optional<Path> ReadPath(const GltfContext& context, const std::string& path, const std::string& owner)
{
    if (path == "translation")
        return Path::Translation;
    if (path == "rotation")
        return Path::Rotation;
    if (path == "scale")
        return Path::Scale;
    // Returning no path lets the caller skip morph weights quietly, whereas an unknown property
    // name is an error.
    if (path == "weights")
        return std::nullopt;
    context.Fail(owner + " animates '" + path + "', which is not a node property");
}

Interpolation ReadInterpolation(const GltfContext& context, const std::string& name, const std::string& owner)
{
    if (name == "LINEAR")
        return Interpolation::Linear;
    if (name == "STEP")
        return Interpolation::Step;
    if (name == "CUBICSPLINE")
        return Interpolation::CubicSpline;
    context.Fail(owner + " has the unknown interpolation '" + name + "'");
}

std::vector<float> ReadTimes(const GltfContext& context, GltfAccessors& accessors, int accessor,
                             const std::string& owner)
{
    std::vector<float> times = accessors.ReadScalars(accessor, "key times of " + owner);
    // Equal neighbours are allowed: 0, 0.5, 0.5, 1 passes, while 0, 1, 0.5 fails at key 2. The
    // finiteness test is needed separately because comparisons with NaN are false and would let it
    // through.
    for (std::size_t i = 0; i < times.size(); ++i)
        if (!std::isfinite(times[i]) || (i > 0 && times[i] < times[i - 1]))
            context.Fail("key times of " + owner + " are not finite and in order (key " + std::to_string(i) + ")");
    return times;
}

// Stores each property in a vec4 so that channels share one value type. Rotations fill all four
// components; translations and scales leave w at 0.
std::vector<glm::vec4> ReadValues(GltfAccessors& accessors, int accessor, Path path, const std::string& owner)
{
    const std::string usage = "key values of " + owner;
    std::vector<glm::vec4> values;
    if (path == Path::Rotation) {
        // Tangents of cubic splines convert like the values: the change is linear.
        values = accessors.ReadVec4(accessor, Storage::Float, usage);
        for (glm::vec4& q : values)
            q = RotationToEngine(q);
        return values;
    }
    // Only translations change coordinates here; scale factors are passed on as stored.
    for (const glm::vec3& v : accessors.ReadVec3(accessor, usage))
        values.emplace_back(path == Path::Translation ? ToEngine(v) : v, 0.0f);
    return values;
}

} // namespace

std::vector<ModelData::Animation> ReadAnimations(GltfContext& context, GltfAccessors& accessors)
{
    const tinygltf::Model& gltf = context.Gltf();
    std::vector<ModelData::Animation> animations;
    for (std::size_t a = 0; a < gltf.animations.size(); ++a) {
        const tinygltf::Animation& gltfAnimation = gltf.animations[a];
        ModelData::Animation animation;
        // Unnamed animations are named by their index, so the first becomes "animation0".
        animation.name = gltfAnimation.name.empty() ? "animation" + std::to_string(a) : gltfAnimation.name;
        for (std::size_t c = 0; c < gltfAnimation.channels.size(); ++c) {
            const tinygltf::AnimationChannel& gltfChannel = gltfAnimation.channels[c];
            const std::string owner = "animation " + std::to_string(a) + ", channel " + std::to_string(c);
            // Runs before the skip below, so a misspelled property fails even on a channel without
            // a target node. The node and sampler indices of skipped channels, by contrast, are
            // not checked.
            const std::optional<Path> path = ReadPath(context, gltfChannel.target_path, owner);
            // A channel without a target node is to be ignored.
            if (!path || gltfChannel.target_node == -1)
                continue;
            context.CheckIndex(gltfChannel.target_node, gltf.nodes.size(), "node", owner);
            context.CheckIndex(gltfChannel.sampler, gltfAnimation.samplers.size(), "sampler", owner);
            const tinygltf::AnimationSampler& sampler =
                gltfAnimation.samplers[static_cast<std::size_t>(gltfChannel.sampler)];

            ModelData::Channel channel;
            channel.node = gltfChannel.target_node;
            channel.path = *path;
            channel.interpolation = ReadInterpolation(context, sampler.interpolation, owner);
            channel.times = ReadTimes(context, accessors, sampler.input, owner);
            channel.values = ReadValues(accessors, sampler.output, *path, owner);
            // A cubic spline stores an in-tangent, a value and an out-tangent for each key, so 4
            // keys need 12 values; the other modes need 4.
            const std::size_t perKey = channel.interpolation == Interpolation::CubicSpline ? 3 : 1;
            if (channel.values.size() != channel.times.size() * perKey)
                context.Fail(owner + " has " + std::to_string(channel.values.size()) + " values for " +
                             std::to_string(channel.times.size()) + " keys");
            // The last time is the channel's largest because ReadTimes enforces the order, and it
            // exists because empty accessors are refused. The animation thus lasts as long as its
            // longest channel.
            animation.length = std::max(animation.length, channel.times.back());
            animation.channels.push_back(std::move(channel));
        }
        // Added even when all channels were skipped, so positions in the result match those in the
        // file.
        animations.push_back(std::move(animation));
    }
    return animations;
}

} // namespace Lumek::Gltf
