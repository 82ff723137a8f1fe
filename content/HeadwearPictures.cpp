/*
 * Paints the pictures for hair, helmet, glasses and balloon. Each starts as a plain square canvas,
 * gets its UvRegions areas filled, then details on top and, for all but the glasses, shading last.
 * PolarRow turns an angle on a shell into a pixel row, following the v that MeshBuilder::AddShell
 * assigns.
 */
#include <cmath>

#include "PictureShading.h"
#include "SamplePictures.h"
#include "UvRegions.h"

namespace Lumek::Content {

namespace {

constexpr float S = static_cast<float>(SamplePictures::Size);

// The picture row of polar angle `polar` (in units of pi) on a shell that
// uses the main head region.
float PolarRow(float polar) { return UvRegions::HeadMain.min.y * S + polar * (UvRegions::HeadMain.max.y - UvRegions::HeadMain.min.y) * S; }

// A rectangle from (0, 0) to (1, 0.5) becomes a box centred at (0.5 S, 0.25 S) with those same
// numbers as its half size.
Sdf::Shape Region(const UvRect& rect) {
    const glm::vec2 low = rect.min * S;
    const glm::vec2 high = rect.max * S;
    return Sdf::Box((low + high) * 0.5f, (high - low) * 0.5f);
}

// Hair: fine strands running down, a glossy wave near the crown, darker
// toward the ends.
Image Hair(glm::vec4 colour, glm::vec4 shine, glm::vec4 accent, std::uint32_t seed) {
    // The accent stays visible wherever the head region does not cover the canvas.
    Painter painter(SamplePictures::Size, SamplePictures::Size, accent);
    painter.Fill(Region(UvRegions::HeadMain), [=](glm::vec2 p) {
        // Dividing y by 14 stretches the noise 14 times downward, which turns its spots into
        // strands.
        const glm::vec2 q{p.x, p.y / 14.0f};
        const float strands = Noise(q, 2.2f, seed) * 0.6f + Noise(q, 6.0f, seed + 1) * 0.4f;
        return glm::vec4(glm::vec3(colour) * (0.72f + 0.5f * strands), 1.0f);
    });
    const auto wave = [](glm::vec2 p) { return PolarRow(0.2f) + 4.0f * std::sin(p.x * 0.15f); };
    // The stripe reaches 4 + 5 = 9 pixels from its middle row, so bounds of 10 contain it.
    painter.Fill({[=](glm::vec2 p) { return std::abs(p.y - wave(p)) - 5.0f; }, {0.0f, PolarRow(0.2f) - 10.0f},
                  {S, PolarRow(0.2f) + 10.0f}},
                 glm::vec4(glm::vec3(shine), 0.45f));
    ShadeAround(painter);
    // Falls from 1 at the top of the picture to 0.7 at the region's lower edge.
    painter.Shade([](glm::vec2 p) { return p.y < PolarRow(1.0f) ? 1.0f - 0.3f * p.y / PolarRow(1.0f) : 1.0f; });
    return painter.Picture();
}

}  // namespace

Image SamplePictures::HairShort() { return Hair(Hex(0x6B4226), Hex(0xD9A066), Hex(0x6B4226), 61); }

Image SamplePictures::HairBun() { return Hair(Hex(0x2E2326), Hex(0x8A7CA8), Hex(0xE4566E), 71); }

Image SamplePictures::Helmet() {
    Painter painter(Size, Size, Hex(0x3A3F4A));
    painter.Fill(Region(UvRegions::HeadMain), Hex(0xF5C518));
    // The stripe's half height comes to 0.02 S.
    painter.Fill(Sdf::Box({S / 2.0f, PolarRow(0.305f)}, {S / 2.0f, 0.025f * 0.8f * S}), Hex(0xD7263D));
    painter.Fill(Sdf::Star({S / 2.0f, PolarRow(0.15f)}, 17.0f, 7.0f, 5), Hex(0xFFFFFF));
    ShadeAround(painter, 0.3f);
    painter.Shade([](glm::vec2 p) { return p.y < PolarRow(1.0f) ? 1.08f - 0.25f * p.y / PolarRow(1.0f) : 1.0f; });
    return painter.Picture();
}

Image SamplePictures::GlassesRound() {
    // Tortoiseshell: dark brown with amber patches.
    Painter painter(Size, Size, Hex(0x4A2A12));
    painter.Fill(Sdf::Box({S / 2.0f, S / 2.0f}, {S / 2.0f, S / 2.0f}), [](glm::vec2 p) {
        const float n = Noise(p, 14.0f, 81) * 0.7f + Noise(p, 4.0f, 82) * 0.3f;
        // Noise up to 0.45 stays brown, from 0.7 it is fully amber, and 0.575 gives an even mix.
        return glm::mix(Hex(0x4A2A12), Hex(0xC07A36), glm::smoothstep(0.45f, 0.7f, n));
    });
    return painter.Picture();
}

Image SamplePictures::GlassesStar() {
    Painter painter(Size, Size, glm::vec4(1.0f));
    painter.Fill(Region(UvRegions::GlassesFrame),
                 [](glm::vec2 p) { return glm::mix(Hex(0xFF5FA8), Hex(0xFFD36E), p.x / S); });
    painter.Fill(Region(UvRegions::GlassesLens), [](glm::vec2 p) {
        // The blend is complete half a picture below the region's top.
        return glm::mix(Hex(0x3A1C5C), Hex(0x9A4CB8), (p.y - UvRegions::GlassesLens.min.y * S) / (0.5f * S));
    });
    // Sparkles on the frame and the lenses.
    for (int i = 0; i < 14; ++i) {
        // Even sparkles sit at row 40; 1, 3 and 5 at rows 188, 180 and 196. These are pixels, so
        // they do not follow Size.
        const glm::vec2 at{18.0f + 17.0f * static_cast<float>(i), i % 2 == 0 ? 40.0f : 180.0f + 8.0f * static_cast<float>(i % 3)};
        painter.Fill(Sdf::Star(at, 7.0f, 2.0f, 4), Hex(0xFFFFFF, 0.9f));
    }
    return painter.Picture();
}

Image SamplePictures::Balloon() {
    Painter painter(Size, Size, Hex(0xDDDDDD));
    const float bottom = UvRegions::BalloonSkin.max.y * S;
    painter.Fill(Region(UvRegions::BalloonSkin), Hex(0xE8333A));
    const float highlight = 0.3f * bottom;
    // The wide faint ellipse goes first, so the small bright one lies over it.
    painter.Fill(Sdf::Ellipse({0.42f * S, highlight}, {22.0f, 30.0f}), Hex(0xFFFFFF, 0.18f));
    painter.Fill(Sdf::Ellipse({0.42f * S, highlight}, {9.0f, 14.0f}), Hex(0xFFFFFF, 0.75f));
    ShadeAround(painter, 0.35f);
    painter.Shade([bottom](glm::vec2 p) { return p.y < bottom ? 1.0f - 0.3f * p.y / bottom : 1.0f; });
    return painter.Picture();
}

}  // namespace Lumek::Content
