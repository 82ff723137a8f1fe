/*
 * Paints the square pictures for the garments, the backpack, the shorts and the shoes. A painter
 * starts with a ground colour, later fills cover earlier ones, and a shading pass comes last so
 * that it acts on the finished pattern. Garment pictures place their parts by the rectangles of
 * UvRegions, scaled to pixels, and find heights on the torso through Garments::TorsoV, so a
 * picture fits a mesh built with the same top and bottom.
 */
#include <algorithm>
#include <cmath>

#include "Garments.h"
#include "PictureShading.h"
#include "SamplePictures.h"
#include "UvRegions.h"

namespace Lumek::Content {

namespace {

constexpr float S = static_cast<float>(SamplePictures::Size);

// Box wants a centre and half extents in pixels: a rectangle from 0 to 0.5 across becomes a centre
// at 0.25 S and a half width of 0.25 S.
Sdf::Shape Region(const UvRect& rect) {
    const glm::vec2 low = rect.min * S;
    const glm::vec2 high = rect.max * S;
    return Sdf::Box((low + high) * 0.5f, (high - low) * 0.5f);
}

// A band across the whole picture from row y0 to y1 (pixels).
Sdf::Shape Rows(float y0, float y1) { return Sdf::Box({S / 2.0f, (y0 + y1) / 2.0f}, {S / 2.0f, (y1 - y0) / 2.0f}); }

// Fraction 0 is the region's min.y and 1 its max.y. Used with Rows the band spans the whole
// picture, so it also paints over what lies beside the region at that height.
float Row(const UvRect& rect, float fraction) { return (rect.min.y + (rect.max.y - rect.min.y) * fraction) * S; }

// A woven look: the colour varied by fine noise.
Painter::Paint Fabric(glm::vec4 colour, std::uint32_t seed, float depth = 0.12f) {
    // The lambda copies its values because it runs after Fabric has returned. A noise of 0.5 keeps
    // the colour; 0 and 1 give the factors 0.88 and 1.12 at the default depth. The second layer
    // takes seed + 1, so the seeds of different fabrics should lie at least two apart.
    return [=](glm::vec2 p) {
        const float n = Noise(p, 2.0f, seed) * 0.6f + Noise(p, 9.0f, seed + 1) * 0.4f;
        return glm::vec4(glm::vec3(colour) * (1.0f - depth + 2.0f * depth * n), colour.a);
    };
}

void StarBadge(Painter& painter, glm::vec2 centre, float radius, glm::vec4 ring, glm::vec4 star) {
    // The disc goes first and the star covers its middle. The tips stop at 0.8 of the radius: for
    // 23 that is 18.4, leaving a rim of 4.6 pixels.
    painter.Fill(Sdf::Circle(centre, radius), ring);
    painter.Fill(Sdf::Star(centre, radius * 0.8f, radius * 0.34f, 5), star);
}

// The top and bottom must be those of the garment's own torso, or the logo lands at another height
// than ChestLogoY.
glm::vec2 ChestLogo(float top, float bottom, float u = 0.5f) {
    return {u * S, Garments::TorsoV(Garments::ChestLogoY, top, bottom) * S};
}

}  // namespace

Image SamplePictures::ShirtTee() {
    const glm::vec4 navy = Hex(0x23395B);
    Painter painter(Size, Size, Hex(0xF7F7F2));
    painter.Fill(Sdf::Stripes(Region(UvRegions::GarmentBody), 11.0f, 4.0f), navy);
    painter.Fill(Sdf::Stripes(Region(UvRegions::GarmentSleeve), 11.0f, 4.0f), navy);
    painter.Fill(Rows(Row(UvRegions::GarmentSleeve, 0.8f), Row(UvRegions::GarmentSleeve, 1.0f)), navy);
    painter.Fill(Region(UvRegions::GarmentTrim), navy);
    const glm::vec2 logo = ChestLogo(Garments::TeeTop, Garments::TeeBottom);
    // A plain disc hides the stripes behind the badge and leaves a margin of 27 - 23 = 4 pixels.
    painter.Fill(Sdf::Circle(logo, 27.0f), Hex(0xF7F7F2));
    StarBadge(painter, logo, 23.0f, navy, Hex(0xFFC629));
    ShadeAround(painter);
    return painter.Picture();
}

Image SamplePictures::ShirtTeeRed() {
    const glm::vec4 white = Hex(0xF4F4F4);
    Painter painter(Size, Size, glm::vec4(0.0f));
    painter.Fill(Rows(0.0f, S), Fabric(Hex(0xD93A3A), 11));
    painter.Fill(Rows(Row(UvRegions::GarmentBody, 0.9f), Row(UvRegions::GarmentBody, 1.0f)), Hex(0xA82A2A));
    painter.Fill(Rows(Row(UvRegions::GarmentSleeve, 0.72f), Row(UvRegions::GarmentSleeve, 0.86f)), white);
    painter.Fill(Region(UvRegions::GarmentTrim), white);
    const glm::vec2 logo = ChestLogo(Garments::TeeTop, Garments::TeeBottom);
    painter.Fill(Sdf::Star(logo, 26.0f, 11.0f, 5), white);
    painter.Fill(Sdf::Star(logo, 15.0f, 6.5f, 5), Hex(0xFFC629));
    ShadeAround(painter);
    return painter.Picture();
}

Image SamplePictures::Hoodie() {
    const glm::vec4 green = Hex(0x5E8C6A);
    const glm::vec4 darker = Hex(0x4A7356);
    Painter painter(Size, Size, glm::vec4(0.0f));
    painter.Fill(Rows(0.0f, S), Fabric(green, 21, 0.1f));
    // The front pocket, low on the torso, with a seam around it.
    const float top = Garments::TorsoV(0.08f, Garments::HoodieTop, Garments::HoodieBottom) * S;
    // Texture rows grow downward while y grows upward, so -0.1 gives the larger row and the half
    // height below stays positive.
    const float bottom = Garments::TorsoV(-0.1f, Garments::HoodieTop, Garments::HoodieBottom) * S;
    const Sdf::Shape pocket = Sdf::Box({S / 2.0f, (top + bottom) / 2.0f}, {30.0f, (bottom - top) / 2.0f}, 8.0f);
    painter.Fill(pocket, darker);
    // Taking away a box 3 pixels smaller on each side leaves the seam as an outline 3 pixels wide.
    painter.Fill(Sdf::Subtract(pocket, Sdf::Box({S / 2.0f, (top + bottom) / 2.0f}, {27.0f, (bottom - top) / 2.0f - 3.0f}, 6.0f)),
                 Hex(0x86B493));
    painter.Fill(Sdf::Arc(ChestLogo(Garments::HoodieTop, Garments::HoodieBottom), 14.0f, 0.0f, 6.2832f, 3.0f), Hex(0xF2F2F2));
    painter.Fill(Sdf::Circle(ChestLogo(Garments::HoodieTop, Garments::HoodieBottom), 5.0f), Hex(0xFFC629));
    // Ribbed cuffs and hem; the drawstrings use the leg region.
    painter.Fill(Region(UvRegions::GarmentTrim), [darker](glm::vec2 p) {
        return std::fmod(p.x, 6.0f) < 3.0f ? darker : darker * glm::vec4(0.85f, 0.85f, 0.85f, 1.0f);
    });
    painter.Fill(Rows(Row(UvRegions::GarmentBody, 0.93f), Row(UvRegions::GarmentBody, 1.0f)), darker);
    painter.Fill(Region(UvRegions::GarmentLeg), Hex(0xF2F2F2));
    ShadeAround(painter);
    return painter.Picture();
}

Image SamplePictures::Suit() {
    const glm::vec4 orange = Hex(0xF27A1A);
    const glm::vec4 grey = Hex(0x6E7480);
    Painter painter(Size, Size, glm::vec4(0.0f));
    painter.Fill(Rows(0.0f, S), Fabric(Hex(0xF1F2F5), 31, 0.05f));
    // The torso: an orange yoke, a zip down the front, a belt at the waist and
    // a mission badge on the chest.
    painter.Fill(Rows(Row(UvRegions::GarmentBody, 0.0f), Row(UvRegions::GarmentBody, 0.16f)), orange);
    const float belt = Garments::TorsoV(0.0f, Garments::SuitTop, Garments::SuitBottom) * S;
    // The zip is painted before the belt and buckle, which cover its lower end.
    painter.Fill(Sdf::Segment({S / 2.0f, 0.0f}, {S / 2.0f, belt}, 1.5f), grey);
    painter.Fill(Rows(belt - 5.0f, belt + 5.0f), grey);
    painter.Fill(Sdf::Box({S / 2.0f, belt}, {8.0f, 6.0f}, 2.0f), Hex(0xC9CED8));
    // Moved off the zip: 0.08 of a 256 pixel width is about 20 pixels, more than the badge's
    // radius of 15.
    StarBadge(painter, ChestLogo(Garments::SuitTop, Garments::SuitBottom, 0.58f), 15.0f, Hex(0x2C5AA0), Hex(0xFFFFFF));
    // Orange bands on the sleeves and the knees.
    painter.Fill(Rows(Row(UvRegions::GarmentSleeve, 0.35f), Row(UvRegions::GarmentSleeve, 0.6f)), orange);
    painter.Fill(Rows(Row(UvRegions::GarmentLeg, 0.45f), Row(UvRegions::GarmentLeg, 0.62f)), orange);
    painter.Fill(Region(UvRegions::GarmentTrim), grey);
    ShadeAround(painter);
    return painter.Picture();
}

Image SamplePictures::Backpack() {
    // Every face of the box shows the whole picture: an orange shell with a
    // grey panel and two straps.
    Painter painter(Size, Size, glm::vec4(0.0f));
    painter.Fill(Rows(0.0f, S), Fabric(Hex(0xF27A1A), 41, 0.06f));
    painter.Fill(Sdf::Box({S / 2.0f, S / 2.0f}, {70.0f, 80.0f}, 18.0f), Hex(0x8A919E));
    painter.Fill(Sdf::Box({S / 2.0f, S / 2.0f - 20.0f}, {46.0f, 10.0f}, 4.0f), Hex(0xC9CED8));
    for (const float x : {60.0f, 196.0f}) {
        painter.Fill(Sdf::Box({x, S / 2.0f}, {9.0f, S / 2.0f}), Hex(0xB85A12));
    }
    painter.Shade([](glm::vec2 p) {
        // Taking the larger of the two distances gives square shading that follows the box's
        // edges: a factor of 1 at the centre, about 0.98 halfway and 0.75 at the border.
        const glm::vec2 d = glm::abs(p - S / 2.0f) / (S / 2.0f);
        return 1.0f - 0.25f * std::pow(std::max(d.x, d.y), 4.0f);
    });
    return painter.Picture();
}

Image SamplePictures::Denim() {
    Painter painter(Size, Size, glm::vec4(0.0f));
    painter.Fill(Rows(0.0f, S), [](glm::vec2 p) {
        // Depends on x + y alone, so the bright lines run diagonally, repeating about every 4.8
        // pixels along a row.
        const float twill = 0.5f + 0.5f * std::sin((p.x + p.y) * 1.3f);
        const float n = Noise(p, 3.0f, 51);
        return glm::vec4(glm::vec3(Hex(0x3B5B92)) * (0.82f + 0.12f * twill + 0.14f * n), 1.0f);
    });
    for (const float x : {0.25f * S, 0.75f * S}) {
        painter.Fill(Sdf::Segment({x, 0.0f}, {x, S}, 1.2f), Hex(0xC9853A));
    }
    ShadeAround(painter);
    return painter.Picture();
}

Image SamplePictures::Shoes() {
    // On the shoe's ellipsoid: the upper, laces at the front, a striped sole.
    Painter painter(Size, Size, Hex(0x2A3350));
    for (int i = 0; i < 4; ++i) {
        const float y = 50.0f + 18.0f * static_cast<float>(i);
        painter.Fill(Sdf::Segment({S / 2.0f - 12.0f, y}, {S / 2.0f + 12.0f, y}, 3.0f), Hex(0xF2F2F2));
    }
    painter.Fill(Rows(0.56f * S, S), Hex(0xF2F2F2));
    painter.Fill(Rows(0.56f * S, 0.6f * S), Hex(0xE0413A));
    ShadeAround(painter, 0.35f);
    return painter.Picture();
}

}  // namespace Lumek::Content
