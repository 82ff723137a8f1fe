/*
 * Draws quads into a small offscreen target and checks single pixels of the result for depth
 * order, projection, culling, blending and the refusal of bad calls. The shared fixture binds and
 * clears a target before each test, Call builds a valid DrawCall that a test may then alter, and
 * Shot reads the target back. Since the clear is transparent, any pixel that is not transparent
 * was drawn, unless a test clears again. The parameterised suites each run one test body over a
 * table of cases, whose names become the test names.
 */
#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <functional>
#include <vector>

#include "GlFixture.h"
#include "engine/render/gl/GlError.h"
#include "engine/render/gl/GlMesh.h"
#include "engine/render/gl/GlTexture.h"
#include "engine/render/gl/Projection.h"

namespace Lumek::Gl::Testing {
namespace {

constexpr glm::vec4 Red(1.0f, 0.0f, 0.0f, 1.0f);
constexpr glm::vec4 Blue(0.0f, 0.0f, 1.0f, 1.0f);
// The byte forms of the colours above, as read back from the target: 1.0 becomes 255. Change them
// together.
constexpr Rgba RedPixel{255, 0, 0, 255};
constexpr Rgba BluePixel{0, 0, 255, 255};
constexpr Rgba Transparent{0, 0, 0, 0};

// A 64x64 target seen by a camera at the origin looking along +Z, 60 degrees
// high, clear transparent.
class GlDrawTest : public GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        // A skip in the base SetUp returns only from that function. Without this check the target
        // would be made although the fixture has given up.
        if (IsSkipped()) return;
        _target = std::make_unique<GlRenderTarget>(64, 64, 1);
        _target->Bind();
        Device().Clear(glm::vec4(0.0f), true, true);
    }

    // The call keeps only the mesh's address, so the mesh must live until Draw has returned; do
    // not pass a temporary.
    DrawCall Call(const GlMesh& mesh, glm::vec4 colour) {
        DrawCall call;
        call.mesh = &mesh;
        call.program = Unlit();
        // Aspect 1 fits the square target. The placement cases at depth 0.05 and 150 rely on the
        // clip planes at 0.1 and 100.
        call.projection = PerspectiveLeftHanded(60.0f, 1.0f, 0.1f, 100.0f);
        call.color = colour;
        return call;
    }
    Picture Shot() { return ReadBack(*_target); }

    std::unique_ptr<GlRenderTarget> _target;
};

class GlDepthTest : public GlDrawTest, public ::testing::WithParamInterface<bool> {};

// A small red quad at distance 2 before a large blue one at distance 4.
TEST_P(GlDepthTest, NearQuadHidesFarQuadInEitherOrder) {
    // At distance 2 the view reaches 2 * tan(30 degrees) = 1.15 up from its centre, so the near
    // quad covers about pixels 18 to 45. The far one covers about 4 to 59, which leaves a blue
    // frame around the red.
    GlMesh nearQuad(Rectangle({-0.5f, -0.5f}, {0.5f, 0.5f}, 2.0f));
    GlMesh farQuad(Rectangle({-2.0f, -2.0f}, {2.0f, 2.0f}, 4.0f));
    const bool nearFirst = GetParam();
    Device().Draw(Call(nearFirst ? nearQuad : farQuad, nearFirst ? Red : Blue));
    // With the far quad drawn second, only the depth test keeps the centre red; with the near one
    // second, it has to pass that test and overwrite the blue.
    Device().Draw(Call(nearFirst ? farQuad : nearQuad, nearFirst ? Blue : Red));
    const auto picture = Shot();
    EXPECT_EQ(picture.At(32, 32), RedPixel);
    EXPECT_EQ(picture.At(26, 38), RedPixel);
    EXPECT_EQ(picture.At(53, 32), BluePixel);
    EXPECT_EQ(picture.At(32, 10), BluePixel);
    EXPECT_EQ(picture.At(1, 1), Transparent);
}

INSTANTIATE_TEST_SUITE_P(Orders, GlDepthTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "NearFirst" : "FarFirst"; });

struct PlacementCase {
    const char* name;
    glm::vec3 centre;
    int x, y;  // a pixel the quad must cover, or -1 when it must not show
    friend void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.name; }
};

class GlPlacementTest : public GlDrawTest, public ::testing::WithParamInterface<PlacementCase> {};

// +X shows on the right, +Y at the top, and only depths between the clip planes show.
TEST_P(GlPlacementTest, ProjectionPlacesTheQuad) {
    const PlacementCase& c = GetParam();
    // Growing the quad with its depth keeps its size on screen the same, so one expected pixel
    // count serves every visible case. For the case behind the camera `half` is negative, which
    // swaps the corners on both axes and so keeps the winding.
    const float half = 0.1f * c.centre.z;
    GlMesh quad(Rectangle({c.centre.x - half, c.centre.y - half}, {c.centre.x + half, c.centre.y + half}, c.centre.z));
    Device().Draw(Call(quad, Red));
    const auto picture = Shot();
    const int red = picture.Count([](const Rgba& p) { return p == RedPixel; });
    if (c.x < 0) {
        EXPECT_EQ(red, 0);
    } else {
        EXPECT_EQ(picture.At(c.x, c.y), RedPixel);
        // Everything drawn must be pure red, so neither a blended edge nor a stray pixel is let
        // through.
        EXPECT_EQ(red, picture.Count([&](const Rgba& p) { return p != Transparent; }));
        // Half the width is 0.1 / tan(30 degrees) * 32 = 5.5 pixels, so the quad is about 11 x 11.
        // The margin allows for an edge that gains or loses a row: 10 x 10 and 12 x 12 both pass.
        EXPECT_NEAR(red, 123, 25) << "a quad 0.2 z wide at depth z is about 11 pixels wide";
    }
}

// At depth z, x = z * tan(30 degrees) is the right edge (pixel 64): x = 1.5
// at depth 5 is about pixel 48.
INSTANTIATE_TEST_SUITE_P(Cases, GlPlacementTest,
                         ::testing::Values(PlacementCase{"TopRight", {1.5f, 1.5f, 5.0f}, 48, 16},
                                           PlacementCase{"TopLeft", {-1.5f, 1.5f, 5.0f}, 16, 16},
                                           PlacementCase{"BottomLeft", {-1.5f, -1.5f, 5.0f}, 16, 48},
                                           PlacementCase{"BottomRight", {1.5f, -1.5f, 5.0f}, 48, 48},
                                           PlacementCase{"Centre", {0.0f, 0.0f, 50.0f}, 32, 32},
                                           PlacementCase{"BeforeNear", {0.0f, 0.0f, 0.05f}, -1, -1},
                                           PlacementCase{"BeyondFar", {0.0f, 0.0f, 150.0f}, -1, -1},
                                           PlacementCase{"Behind", {0.0f, 0.0f, -5.0f}, -1, -1}),
                         [](const auto& info) { return info.param.name; });

struct WindingCase {
    const char* name;
    std::vector<std::uint32_t> indices;
    glm::vec3 scale;
    bool visible;
    friend void PrintTo(const WindingCase& c, std::ostream* out) { *out << c.name; }
};

class GlWindingTest : public GlDrawTest, public ::testing::WithParamInterface<WindingCase> {};

// Front faces are those counter-clockwise in the final picture; a mirroring
// model matrix turns them around.
TEST_P(GlWindingTest, BackFacesAreCulled) {
    const WindingCase& c = GetParam();
    MeshData data = Rectangle({-1.0f, -1.0f}, {1.0f, 1.0f}, 0.0f);
    // Replaces the rectangle's own triangles, so that the case alone decides the winding.
    data.submeshIndices = {c.indices};
    GlMesh quad(data);
    DrawCall call = Call(quad, Red);
    // The rightmost matrix applies first: the quad is mirrored about its own centre at the origin
    // and then moved to depth 5.
    call.model = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, 5.0f)) * glm::scale(glm::mat4(1.0f), c.scale);
    Device().Draw(call);
    EXPECT_EQ(Shot().At(32, 32), c.visible ? RedPixel : Transparent);
}

// Swapping the last two indices of each triangle reverses its winding, and a scale of -1 on one
// axis reverses it once more. The mirrored cases therefore expect the opposite of the plain ones,
// once across x and once across y.
INSTANTIATE_TEST_SUITE_P(Cases, GlWindingTest,
                         ::testing::Values(WindingCase{"CounterClockwise", {0, 1, 2, 0, 2, 3}, {1, 1, 1}, true},
                                           WindingCase{"Clockwise", {0, 2, 1, 0, 3, 2}, {1, 1, 1}, false},
                                           WindingCase{"CounterClockwiseMirrored", {0, 1, 2, 0, 2, 3}, {-1, 1, 1}, false},
                                           WindingCase{"ClockwiseMirrored", {0, 2, 1, 0, 3, 2}, {1, -1, 1}, true}),
                         [](const auto& info) { return info.param.name; });

struct BlendCase {
    const char* name;
    glm::vec4 clear;
    glm::vec4 colour;
    Rgba expected;
    friend void PrintTo(const BlendCase& c, std::ostream* out) { *out << c.name; }
};

class GlBlendTest : public GlDrawTest, public ::testing::WithParamInterface<BlendCase> {};

// Colour is source * a + target * (1 - a), but alpha is a + target alpha * (1 - a). Half red over
// opaque blue gives 128, 0, 128 and alpha 0.5 + 0.5 = 1. Blending alpha like a colour would give
// 0.5 * 0.5 + 0.5 = 0.75 there, and 0.25 instead of 0.5 over a transparent target.
TEST_P(GlBlendTest, StraightAlphaBlendsAndAccumulatesCoverage) {
    const BlendCase& c = GetParam();
    Device().Clear(c.clear, true, true);
    GlMesh quad(Rectangle({-1.0f, -1.0f}, {1.0f, 1.0f}, 5.0f));
    Device().Draw(Call(quad, c.colour));
    const auto picture = Shot();
    // Half of 255 is 127.5, which may round either way, hence the tolerance of 1.
    EXPECT_TRUE(Near(picture.At(32, 32), c.expected, 1)) << picture.At(32, 32);
    // No tolerance here, which works as long as the clears use only 0 and 1: the cast to int cuts
    // off fractions.
    EXPECT_TRUE(Near(picture.At(1, 1), Rgba{int(c.clear.r * 255), int(c.clear.g * 255), int(c.clear.b * 255),
                                            int(c.clear.a * 255)}, 0))
        << "outside the quad the clear stays: " << picture.At(1, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GlBlendTest,
    ::testing::Values(BlendCase{"OpaqueOverTransparent", {0, 0, 0, 0}, {0, 1, 0, 1}, {0, 255, 0, 255}},
                      BlendCase{"HalfOverOpaque", {0, 0, 1, 1}, {1, 0, 0, 0.5f}, {128, 0, 128, 255}},
                      BlendCase{"HalfOverTransparent", {0, 0, 0, 0}, {1, 0, 0, 0.5f}, {128, 0, 0, 128}},
                      BlendCase{"InvisibleOverOpaque", {0, 0, 1, 1}, {1, 0, 0, 0}, {0, 0, 255, 255}}),
    [](const auto& info) { return info.param.name; });

// One more than MaxBones, the smallest count that has to be refused.
const std::vector<glm::mat4> TooManyBones(MaxBones + 1, glm::mat4(1.0f));

struct BadCallCase {
    const char* name;
    // Breaks one field of a call that is otherwise valid, so the refusal can have no other cause.
    std::function<void(DrawCall&)> spoil;
    friend void PrintTo(const BadCallCase& c, std::ostream* out) { *out << c.name; }
};

class GlBadCallTest : public GlDrawTest, public ::testing::WithParamInterface<BadCallCase> {};

TEST_P(GlBadCallTest, IsRefused) {
    GlMesh quad(Rectangle({-1.0f, -1.0f}, {1.0f, 1.0f}, 5.0f));
    DrawCall call = Call(quad, Red);
    GetParam().spoil(call);
    // The refusal has to leave no trace: no pixel drawn, and no GL error pending. GL holds an
    // error until someone asks for it, so a leftover would be blamed on whatever is checked next.
    EXPECT_THROW(Device().Draw(call), GlError);
    EXPECT_EQ(Shot().At(32, 32), Transparent) << "nothing was drawn";
    EXPECT_NO_THROW(GlTexture(1, 1, nullptr)) << "no GL error is left for the next check";
}

// The rectangle has a single submesh, so index 1 is the first past the end and -1 the first before
// the start.
INSTANTIATE_TEST_SUITE_P(
    Cases, GlBadCallTest,
    ::testing::Values(BadCallCase{"NoMesh", [](DrawCall& c) { c.mesh = nullptr; }},
                      BadCallCase{"NoProgram", [](DrawCall& c) { c.program = nullptr; }},
                      BadCallCase{"SubmeshPastTheEnd", [](DrawCall& c) { c.submesh = 1; }},
                      BadCallCase{"NegativeSubmesh", [](DrawCall& c) { c.submesh = -1; }},
                      BadCallCase{"TooManyBones", [](DrawCall& c) { c.bones = TooManyBones; }},
                      BadCallCase{"NotATexture", [](DrawCall& c) { c.texture = 0xDEAD; }}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace Lumek::Gl::Testing
