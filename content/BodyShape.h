#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "MeshBuilder.h"

namespace Lumek::Content {

// The body's proportions, shared by the skeleton's body and by the clothes that
// are fitted over it (glTF coordinates of the skeleton asset, see SkeletonLayout).
class BodyShape {
public:
    // The torso's half-width (x) and half-depth (y) at height y, grown by `grow`.
    static glm::vec2 TorsoRadius(float y, float grow = 0.0f);
    // Cross-sections of the torso from `topY` down to `bottomY`.
    static std::vector<TubeRing> TorsoRings(float topY, float bottomY, float grow = 0.0f);
    // A point at `offset` from the bone's rest position.
    static glm::vec3 At(const std::string& bone, glm::vec3 offset = glm::vec3(0.0f));
    // A rigid or blended style on the sample skeleton's joints.
    static ShapeStyle On(const std::string& bone, UvRect uv = {});
    static ShapeStyle Blend(const std::string& from, const std::string& to, UvRect uv = {});

    // The skin colours the body's material starts with (the palette's entry
    // 3, which the sample requests use too).
    static constexpr std::uint32_t SkinColour = 0xE0D0C7;
    static constexpr std::uint32_t ShadowColour = 0x2E1414;
    static constexpr std::uint32_t LightColour = 0x606060;

    // The flat face picture's placement, relative to the head bone: a quad
    // facing the front, 0.2 units square.
    static constexpr glm::vec3 FaceCentre{0.0f, 0.17f, -0.169f};
    static constexpr float FaceHalfSize = 0.1f;
    // A point of the face picture (pixels of a `pictureSize` square) on the
    // face quad, relative to the head bone.
    static glm::vec3 OnFace(glm::vec2 pixel, float pictureSize);
    // Where face pictures draw the eyes and the mouth, in pixels of a 256 square.
    static constexpr float FacePicture = 256.0f;
    static constexpr glm::vec2 RightEye{70.0f, 104.0f};  // on the picture's left, as seen
    static constexpr glm::vec2 LeftEye{186.0f, 104.0f};
    static constexpr glm::vec2 Mouth{128.0f, 184.0f};
};

}  // namespace Lumek::Content
