/*
 * Gives the body's torso profile, points relative to bones and joint styles, so that meshes built
 * from them share one set of proportions. The torso is a short table of radii by height,
 * interpolated between keys and held constant beyond both ends.
 */
#include "BodyShape.h"

#include <algorithm>

#include "SkeletonLayout.h"

namespace Lumek::Content {

namespace {

// One height of the profile; the table must run from top to bottom, as the searches below depend
// on it.
struct TorsoKey {
    float y;
    glm::vec2 radius;
};

// From the shoulders' slope over the chest to the waist and the hips.
constexpr TorsoKey Torso[] = {
    {0.42f, {0.10f, 0.075f}}, {0.40f, {0.12f, 0.085f}}, {0.36f, {0.165f, 0.10f}},
    {0.21f, {0.165f, 0.105f}}, {0.06f, {0.148f, 0.098f}}, {-0.02f, {0.15f, 0.095f}},
    {-0.14f, {0.158f, 0.098f}},
};

}  // namespace

glm::vec2 BodyShape::TorsoRadius(float y, float grow) {
    const std::size_t last = std::size(Torso) - 1;
    if (y >= Torso[0].y) {
        return Torso[0].radius + grow;
    }
    for (std::size_t i = 0; i < last; ++i) {
        // The first key at or below y closes the interval. For y = 0.38, halfway from 0.40 to
        // 0.36, the radius is about (0.1425, 0.0925) before grow.
        if (y >= Torso[i + 1].y) {
            const float t = (Torso[i].y - y) / (Torso[i].y - Torso[i + 1].y);
            return glm::mix(Torso[i].radius, Torso[i + 1].radius, t) + grow;
        }
    }
    return Torso[last].radius + grow;
}

std::vector<TubeRing> BodyShape::TorsoRings(float topY, float bottomY, float grow) {
    // The profile's own keys inside the range, plus both ends.
    std::vector<float> heights{topY};
    for (const TorsoKey& key : Torso) {
        // Strict on both sides, so a key equal to an end does not make a second ring there.
        if (key.y < topY && key.y > bottomY) {
            heights.push_back(key.y);
        }
    }
    heights.push_back(bottomY);
    std::vector<TubeRing> rings;
    for (const float y : heights) {
        // The first value runs from 0 at the top to 1 at the bottom, so topY must be above
        // bottomY; equal heights would divide by zero.
        rings.push_back({(topY - y) / (topY - bottomY), TorsoRadius(y, grow)});
    }
    return rings;
}

glm::vec3 BodyShape::At(const std::string& bone, glm::vec3 offset) {
    return SkeletonLayout::RestPosition(bone) + offset;
}

// The -1 stands where Blend gives a second joint: the shape follows one bone alone.
ShapeStyle BodyShape::On(const std::string& bone, UvRect uv) {
    return {uv, SkeletonLayout::Joint(bone), -1, glm::vec3(0.0f)};
}

ShapeStyle BodyShape::Blend(const std::string& from, const std::string& to, UvRect uv) {
    return {uv, SkeletonLayout::Joint(from), SkeletonLayout::Joint(to), glm::vec3(0.0f)};
}

glm::vec3 BodyShape::OnFace(glm::vec2 pixel, float pictureSize) {
    // The picture's left column is on the body's right (+X), seen from the front.
    const glm::vec2 unit = pixel / pictureSize;
    // Both axes are flipped, since picture rows run downwards. RightEye at (70, 104) of 256 lands
    // at about x = 0.045, y = 0.189.
    return {FaceCentre.x + FaceHalfSize * (1.0f - 2.0f * unit.x), FaceCentre.y + FaceHalfSize * (1.0f - 2.0f * unit.y),
            FaceCentre.z};
}

}  // namespace Lumek::Content
