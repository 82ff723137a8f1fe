/*
 * Draws two faces as flat layers of shapes, in pixels with y running down. The eyes and the mouth
 * hang on points of BodyShape, while the cheeks and nose use fixed pixels. Both faces share the
 * same helpers and differ in the ground, the left eye, the brows and the mouth. Later fills cover
 * earlier ones, so the order of calls decides what is seen.
 */
#include <numbers>

#include "BodyShape.h"
#include "Painter.h"
#include "SamplePictures.h"

namespace Lumek::Content {

namespace {

constexpr float Pi = std::numbers::pi_v<float>;
const glm::vec4 Ink = Hex(0x2A1A14);

void OpenEye(Painter& painter, glm::vec2 c) {
    const Sdf::Shape white = Sdf::Ellipse(c, {24.0f, 29.0f});
    painter.Fill(white, Hex(0xFFFFFF));
    // The iris spans c.y - 15 to c.y + 23, so adding 15 and dividing by 38 runs the gradient from
    // 0 at its top to 1 at its bottom, dark to light.
    painter.Fill(Sdf::Intersect(Sdf::Circle(c + glm::vec2(0.0f, 4.0f), 19.0f), white), [c](glm::vec2 p) {
        return glm::mix(Hex(0x3E2415), Hex(0x9A6A3E), glm::clamp((p.y - c.y + 15.0f) / 38.0f, 0.0f, 1.0f));
    });
    painter.Fill(Sdf::Circle(c + glm::vec2(0.0f, 5.0f), 9.0f), Hex(0x150C08));
    painter.Fill(Sdf::Circle(c + glm::vec2(-7.0f, -6.0f), 6.0f), Hex(0xFFFFFF));
    painter.Fill(Sdf::Circle(c + glm::vec2(6.0f, 11.0f), 3.0f), Hex(0xFFFFFF, 0.8f));
    // The upper lid, with a flick at the outer corner.
    painter.Fill(Sdf::Arc(c + glm::vec2(0.0f, 8.0f), 34.0f, 1.15f * Pi, 1.85f * Pi, 3.6f), Ink);
    // Outward is away from the picture's middle: an eye in the left half flicks to the left.
    const float outer = c.x < BodyShape::FacePicture / 2.0f ? -1.0f : 1.0f;
    painter.Fill(Sdf::Segment(c + glm::vec2(outer * 27.0f, -8.0f), c + glm::vec2(outer * 34.0f, -15.0f), 2.5f), Ink);
}

void ClosedEye(Painter& painter, glm::vec2 c) {
    painter.Fill(Sdf::Arc(c + glm::vec2(0.0f, 12.0f), 23.0f, 1.1f * Pi, 1.9f * Pi, 4.0f), Ink);
    const float outer = c.x < BodyShape::FacePicture / 2.0f ? -1.0f : 1.0f;
    painter.Fill(Sdf::Segment(c + glm::vec2(outer * 21.0f, 3.0f), c + glm::vec2(outer * 29.0f, -3.0f), 2.5f), Ink);
}

void Brow(Painter& painter, glm::vec2 eye, float lift) {
    // The top of the arc lies 52 - 14 + lift above the eye: 38 pixels for a lift of 0, 42 for 4
    // and 35 for -3.
    painter.Fill(Sdf::Arc(eye + glm::vec2(0.0f, 14.0f - lift), 52.0f, 1.37f * Pi, 1.63f * Pi, 4.0f),
                 Hex(0x4A2E20, 0.9f));
}

// Cheeks and a small nose, common to every face.
void Cheeks(Painter& painter) {
    painter.Fill(Sdf::Ellipse({44.0f, 152.0f}, {18.0f, 11.0f}), Hex(0xFF8A9A, 0.4f));
    painter.Fill(Sdf::Ellipse({212.0f, 152.0f}, {18.0f, 11.0f}), Hex(0xFF8A9A, 0.4f));
    painter.Fill(Sdf::Arc({128.0f, 126.0f}, 6.0f, 0.2f * Pi, 0.8f * Pi, 1.6f), Hex(0xA0685A, 0.6f));
}

}  // namespace

Image SamplePictures::SmileFace() {
    // The ground has zero alpha, so that only the features carry colour; WinkFace starts from the
    // skin colour instead.
    Painter painter(Size, Size, glm::vec4(0.0f));
    OpenEye(painter, BodyShape::RightEye);
    OpenEye(painter, BodyShape::LeftEye);
    Brow(painter, BodyShape::RightEye, 0.0f);
    Brow(painter, BodyShape::LeftEye, 0.0f);
    Cheeks(painter);
    // An open smile: the lower half of an ellipse, with teeth and a tongue.
    const glm::vec2 m = BodyShape::Mouth;
    // The ellipse reaches from m.y - 40 to m.y + 12 and the box starts at its centre line, m.y -
    // 14, so 26 rows of the lower half remain.
    const Sdf::Shape mouth =
        Sdf::Intersect(Sdf::Ellipse(m + glm::vec2(0.0f, -14.0f), {30.0f, 26.0f}), Sdf::Box(m + glm::vec2(0.0f, 2.0f), {32.0f, 16.0f}));
    painter.Fill(mouth, Hex(0x7A2333));
    painter.Fill(Sdf::Intersect(mouth, Sdf::Circle(m + glm::vec2(0.0f, 18.0f), 16.0f)), Hex(0xE86A7A));
    painter.Fill(Sdf::Intersect(mouth, Sdf::Box(m + glm::vec2(0.0f, -11.0f), {30.0f, 3.5f})), Hex(0xFFFFFF));
    return painter.Picture();
}

Image SamplePictures::WinkFace() {
    Painter painter(Size, Size, Hex(BodyShape::SkinColour));
    OpenEye(painter, BodyShape::RightEye);
    ClosedEye(painter, BodyShape::LeftEye);
    Brow(painter, BodyShape::RightEye, 4.0f);
    Brow(painter, BodyShape::LeftEye, -3.0f);
    Cheeks(painter);
    // A lopsided grin with the tongue out at one side.
    const glm::vec2 m = BodyShape::Mouth;
    // Painted before the lip line so that the line crosses over its top; the box cuts the circle
    // flat at m.y.
    painter.Fill(Sdf::Intersect(Sdf::Circle(m + glm::vec2(12.0f, 2.0f), 10.0f), Sdf::Box(m + glm::vec2(12.0f, 8.0f), {12.0f, 8.0f})),
                 Hex(0xE86A7A));
    painter.Fill(Sdf::Arc(m + glm::vec2(0.0f, -34.0f), 34.0f, 0.22f * Pi, 0.8f * Pi, 4.0f), Hex(0x7A2333));
    return painter.Picture();
}

}  // namespace Lumek::Content
