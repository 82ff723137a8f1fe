// Framing of the preview stage's panels: where their corners land on the
// screen, and what the stage shows when it draws.
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include <memory>
#include <string>

#include "PreviewFixture.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/core/LogSink.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Screen.h"
#include "engine/render/Shader.h"
#include "engine/scene/SceneObject.h"
#include "preview/AvatarPreview.h"
#include "preview/PanelFit.h"
#include "preview/PreviewStage.h"
#include "preview/StretchScreen.h"

namespace LumekAvatar::Testing {
namespace {

using Lumek::SceneObject;

Lumek::Mesh& PanelMesh(const Lumek::Ref<SceneObject>& panel) {
    return *panel->GetComponent<Lumek::MeshRenderer>()->sharedMesh;
}

// The four corners of a panel in world space.
std::vector<glm::vec3> WorldCorners(SceneObject& panel) {
    std::vector<glm::vec3> corners;
    // Only the position is added, so this holds for panels that are neither rotated nor scaled.
    const glm::vec3 position = panel.GetTransform().position();
    for (const glm::vec3& v : panel.GetComponent<Lumek::MeshRenderer>()->sharedMesh->vertices)
        corners.push_back(position + v);
    return corners;
}

void ExpectNear(glm::vec2 actual, glm::vec2 expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

// Screen points of the panel's corners: bottom-left and top-right on their
// rays, the mixed corners within 0.2% of the rectangle's size (they take the
// top-right corner's depth, and the screen camera's rays are almost
// parallel).
void ExpectCornersAt(const Lumek::Camera& camera, SceneObject& panel, glm::vec2 lowerLeft, glm::vec2 upperRight) {
    const auto corners = WorldCorners(panel);
    // The order checked below is bottom-left, top-right, bottom-right, top-left. A failed ASSERT
    // leaves only this helper; the calling test goes on.
    ASSERT_EQ(corners.size(), 4u);
    // For a square with side 860 the diagonal is about 1216, which allows the mixed corners about
    // 2.4 pixels.
    const float mixed = 0.002f * glm::length(upperRight - lowerLeft);
    ExpectNear(ProjectToScreen(camera, corners[0]), lowerLeft, 0.1f, "bottom-left");
    ExpectNear(ProjectToScreen(camera, corners[1]), upperRight, 0.1f, "top-right");
    ExpectNear(ProjectToScreen(camera, corners[2]), {upperRight.x, lowerLeft.y}, mixed, "bottom-right");
    ExpectNear(ProjectToScreen(camera, corners[3]), {lowerLeft.x, upperRight.y}, mixed, "top-left");
}

// One view size and the square expected for it, in screen pixels from the bottom-left. The
// expected side is 0.86 of the view's height, the bottom edge lies at 0.03 of it and the square is
// centred across the width. For 1920x1080 that gives 928.8, 32.4 and (1920 - 928.8) / 2 = 495.6.
struct SquareCase {
    const char* name;
    int screenWidth, screenHeight;  // the player's screen
    int viewWidth, viewHeight;      // what FitScreen is given
    glm::vec2 lowerLeft;
    float side;
};
// googletest finds this by argument lookup and prints the case's name in place of its raw bytes.
void PrintTo(const SquareCase& c, std::ostream* out) { *out << c.name; }

// Takes WithParamInterface, not TestWithParam, because PlayerTest already is a Test and a second
// Test base would be ambiguous.
class SquareFitTest : public PlayerTest, public ::testing::WithParamInterface<SquareCase> {};

TEST_P(SquareFitTest, PanelCoversTheCentredSquare) {
    const SquareCase& c = GetParam();
    UseScreen(c.screenWidth, c.screenHeight);
    AvatarPreview& preview = PreviewStage::Build();
    // The screen size is set before the stage is built, and the fit is checked by projection
    // alone, so no frame has to run.
    preview.FitScreen(c.viewWidth, c.viewHeight);
    ExpectCornersAt(*preview.screenCamera, *preview.panel, c.lowerLeft, c.lowerLeft + glm::vec2(c.side));
}

// In the landscape case the square runs from 495.6 to 1424.4, past the 720 pixels of the screen,
// because the view alone decides. If either view size is zero, both come from the screen: 800x0
// expects the 1920x1080 square, whereas a width of 800 kept with the screen's height would put the
// left edge at -64.4.
INSTANTIATE_TEST_SUITE_P(
    Views, SquareFitTest,
    ::testing::Values(SquareCase{"Square", 1000, 1000, 1000, 1000, {70, 30}, 860},
                      // The host's view size counts, not the screen's.
                      SquareCase{"Landscape", 720, 1280, 1920, 1080, {495.6f, 32.4f}, 928.8f},
                      // A tall view: the square reaches past both sides, unclamped.
                      SquareCase{"Portrait", 1080, 1920, 1080, 1920, {-285.6f, 57.6f}, 1651.2f},
                      SquareCase{"ZeroSizeUsesTheScreen", 1920, 1080, 0, 0, {495.6f, 32.4f}, 928.8f},
                      SquareCase{"ZeroWidthUsesTheScreen", 1920, 1080, 0, 500, {495.6f, 32.4f}, 928.8f},
                      SquareCase{"ZeroHeightUsesTheScreen", 1920, 1080, 800, 0, {495.6f, 32.4f}, 928.8f}),
    [](const auto& info) { return std::string(info.param.name); });

using PanelFitTest = PlayerTest;

// Calls PanelFit::Fit directly on a camera and panel made by hand, where the difference between
// distance along a ray and depth is large enough to measure.
TEST_F(PanelFitTest, CornersLieOnTheRaysAtThePlaneDistance) {
    // A wide camera away from the origin: its rays diverge, so the two fitted
    // corners differ in depth and the mixed corners take the top-right one's.
    UseScreen(800, 600);
    auto cameraObject = SceneObject::Create("Camera");
    cameraObject->GetTransform().SetLocalPosition({3, -2, 1});
    auto& camera = cameraObject->AddComponent<Lumek::Camera>();
    camera.fieldOfView = 60;
    auto panel = SceneObject::Create("Panel");
    // Away from the origin, so the fit has to write vertices relative to the panel's position;
    // world coordinates stored as they are would miss the rays.
    panel->GetTransform().SetLocalPosition({2, 0, 8});
    auto& renderer = panel->AddComponent<Lumek::MeshRenderer>();
    renderer.sharedMesh = std::make_shared<Lumek::Mesh>();
    auto& mesh = *renderer.sharedMesh;
    // The four vertices start in one point, so whatever shape is found afterwards came from the
    // fit.
    mesh.vertices.assign(4, glm::vec3(0));
    mesh.uv = {{0, 1}, {1, 0}, {1, 1}, {0, 0}};
    // Two triangles over the corner order of ExpectCornersAt: bottom-left, bottom-right, top-right
    // and bottom-left, top-right, top-left.
    mesh.submeshes = {{0, 2, 1, 0, 1, 3}};

    // The points are not symmetric about the screen's centre (400, 300): `a` is about 391 pixels
    // from it and `b` about 335. At equal distance along its ray the more slanted one, `a`, has
    // less depth, so the check that the two depths differ means something.
    const glm::vec2 a{100, 50}, b{700, 450};
    const float distance = 12;
    PanelFit::Fit(camera, a, b, *panel, distance);

    const auto corners = WorldCorners(*panel);
    for (auto [index, point] : {std::pair{0, a}, std::pair{1, b}}) {
        const Lumek::Ray ray = camera.ScreenPointToRay(glm::vec3(point, 0));
        // The distance is measured along the ray, not as depth in front of the camera.
        EXPECT_NEAR(glm::distance(corners[index], ray.origin), distance, 1e-4f) << index;
        // Distance alone would accept a point anywhere on a sphere around the origin; a dot
        // product of 1 between unit vectors also fixes the direction.
        EXPECT_NEAR(glm::dot(glm::normalize(corners[index] - ray.origin), ray.direction), 1.0f, 1e-6f) << index;
        ExpectNear(ProjectToScreen(camera, corners[index]), point, 0.01f, std::to_string(index));
    }
    const glm::vec3 v1 = mesh.vertices[0], v2 = mesh.vertices[1];
    EXPECT_NE(v1.z, v2.z);
    // Exact comparison works because each mixed corner takes over coordinates of the two fitted
    // ones: x from one, y from the other, z from the top-right.
    EXPECT_EQ(mesh.vertices[2], glm::vec3(v2.x, v1.y, v2.z));
    EXPECT_EQ(mesh.vertices[3], glm::vec3(v1.x, v2.y, v2.z));

    // Texture coordinates and triangles stay; normals and bounds follow.
    EXPECT_EQ(mesh.uv, (std::vector<glm::vec2>{{0, 1}, {1, 0}, {1, 1}, {0, 0}}));
    EXPECT_EQ(mesh.submeshes, (std::vector<std::vector<std::uint32_t>>{{0, 2, 1, 0, 1, 3}}));
    ASSERT_EQ(mesh.normals.size(), 4u);
    // The camera looks towards +z, so a normal facing it points to -z. The bound of -0.9 leaves
    // room for the slight tilt that the two depths cause.
    for (const glm::vec3& n : mesh.normals) EXPECT_LT(n.z, -0.9f) << "faces the camera";
    // The start mesh was a single point, so bounds left from before the fit would not pass.
    EXPECT_EQ(mesh.bounds.min, glm::min(glm::min(v1, v2), glm::min(mesh.vertices[2], mesh.vertices[3])));
    EXPECT_EQ(mesh.bounds.max, glm::max(glm::max(v1, v2), glm::max(mesh.vertices[2], mesh.vertices[3])));
}

// A name and the one thing to break on a finished stage. `spoil` is a plain function pointer, so
// the lambdas given for it cannot capture anything.
struct BrokenStage {
    const char* name;
    void (*spoil)(AvatarPreview&);
};
void PrintTo(const BrokenStage& c, std::ostream* out) { *out << c.name; }

class BrokenFitTest : public PlayerTest, public ::testing::WithParamInterface<BrokenStage> {};

TEST_P(BrokenFitTest, FailsWithANullReference) {
    AvatarPreview& preview = PreviewStage::Build();
    // Spoiled after the build, so the rest of the stage is whole and the exception can be traced
    // to the one missing part.
    GetParam().spoil(preview);
    EXPECT_THROW(preview.FitScreen(0, 0), Lumek::NullReferenceException);
}

// The cases follow the chain that the fit needs: camera, panel, renderer, mesh. DestroyedPanel
// leaves the reference set while its object is gone, and this must fail in the same way as a null
// one.
INSTANTIATE_TEST_SUITE_P(
    Stages, BrokenFitTest,
    ::testing::Values(
        BrokenStage{"NoScreenCamera", [](AvatarPreview& p) { p.screenCamera = nullptr; }},
        BrokenStage{"NoPanel", [](AvatarPreview& p) { p.panel = nullptr; }},
        BrokenStage{"DestroyedPanel",
                    [](AvatarPreview& p) { Lumek::EngineObject::DestroyImmediate(p.panel.Lock()); }},
        BrokenStage{"PanelWithoutRenderer", [](AvatarPreview& p) { p.panel = SceneObject::Create("Bare"); }},
        BrokenStage{"RendererWithoutMesh",
                    [](AvatarPreview& p) { p.panel->GetComponent<Lumek::MeshRenderer>()->sharedMesh = nullptr; }}),
    [](const auto& info) { return std::string(info.param.name); });

using StretchScreenTest = PlayerTest;

TEST_F(StretchScreenTest, FitScreenMessageStretchesTheBackdropOverTheScreen) {
    UseScreen(1920, 1080);
    AvatarPreview& preview = PreviewStage::Build();
    // The stretching component sits on the screen camera's object, so that object gets the message
    // and not the preview.
    SceneObject& screenObject = preview.screenCamera->GetSceneObject();
    auto* stretch = screenObject.GetComponent<StretchScreen>();
    ASSERT_NE(stretch, nullptr);

    auto sink = std::make_shared<Lumek::CaptureLogSink>();
    // The log filter outlives this test, so the old value is kept and put back. Opening it to Log
    // lets the plain size entry reach the sink whatever the filter was before.
    const Lumek::LogType filter = Lumek::Log::Filter();
    Lumek::Log::SetFilter(Lumek::LogType::Log);
    Lumek::Log::AddSink(sink);
    screenObject.SendMessage("FitScreen");
    Lumek::Log::RemoveSink(sink);
    Lumek::Log::SetFilter(filter);

    EXPECT_EQ(stretch->ScreenWidth(), 1920);
    EXPECT_EQ(stretch->ScreenHeight(), 1080);
    EXPECT_TRUE(sink->Contains(Lumek::LogType::Log, "Screen: 1920x1080"));
    // Here the rectangle is the whole screen, without the margins of the preview square.
    ExpectCornersAt(*stretch->screenCamera, *stretch->panel, {0, 0}, {1920, 1080});
    EXPECT_FALSE(stretch->panel == preview.panel) << "the backdrop, not the preview panel";
}

using PreviewStageTest = PlayerTest;

TEST_F(PreviewStageTest, CreationLeavesFullScreen) {
    // Without this check the test would also pass if the screen had not been full to begin with.
    ASSERT_TRUE(Lumek::Screen::fullScreen());
    PreviewStage::Build();
    EXPECT_FALSE(Lumek::Screen::fullScreen());
}

TEST_F(PreviewStageTest, SetCameraEnabledSwitchesBothCameras) {
    AvatarPreview& preview = PreviewStage::Build();
    EXPECT_FALSE(preview.mainCamera->enabled || preview.screenCamera->enabled) << "off until an initiation";
    // The second `true` shows that the cameras come back after they were switched off.
    for (bool enabled : {true, false, true}) {
        preview.SetCameraEnabled(enabled);
        EXPECT_EQ(preview.mainCamera->enabled, enabled);
        EXPECT_EQ(preview.screenCamera->enabled, enabled);
    }
}

// A flat stand-in for the avatar, 10 units in front of the main camera.
void StandIn(const char* name, glm::vec2 low, glm::vec2 high, glm::vec4 colour) {
    // The local handle ends with this function; the scene keeps the object, which is how it gets
    // drawn.
    auto object = SceneObject::Create(name);
    auto& renderer = object->AddComponent<Lumek::MeshRenderer>();
    auto mesh = std::make_shared<Lumek::Mesh>();
    // The object stays at the origin, so these vertices are world positions, in the same corner
    // order as the panels.
    mesh->vertices = {{low.x, low.y, 10}, {high.x, high.y, 10}, {high.x, low.y, 10}, {low.x, high.y, 10}};
    mesh->submeshes = {{0, 2, 1, 0, 1, 3}};
    renderer.sharedMesh = mesh;
    // An unlit shader leaves lighting out, so the pixels can be compared with the colour given
    // here.
    auto material = std::make_shared<Lumek::Material>(Lumek::Shader::Find("Unlit/Texture"));
    material->SetColor("_Color", colour);
    renderer.SetSharedMaterial(material);
}

TEST_F(PreviewStageTest, ScreenShowsTheMainCameraInTheSquareOverTheBackdrop) {
    UseScreen(1000, 1000);
    AvatarPreview& preview = PreviewStage::Build();
    const glm::vec4 green{0, 1, 0, 1}, red{1, 0, 0, 1};
    StandIn("Body", {-0.5f, -0.5f}, {0.5f, 0.5f}, green);
    // Up and to the left in the main camera's view (half its height is about 1.67 at 10 units).
    StandIn("Marker", {-1.3f, 1.0f}, {-1.0f, 1.3f}, red);
    // Two separate fits: this one places the preview square, the message after it stretches the
    // backdrop. Both come before the frame that is captured.
    preview.FitScreen(0, 0);
    preview.screenCamera->GetSceneObject().SendMessage("FitScreen");
    preview.SetCameraEnabled(true);
    player.Frame(1.0f / 60.0f);
    const Lumek::Image screen = Lumek::Screen::CaptureScreen();
    SaveForInspection(screen, "stage-1000x1000");

    // The square spans (70, 30) to (930, 890).
    EXPECT_TRUE(Near(AtScreenPoint(screen, 500, 460), ToRgba(green), 2)) << AtScreenPoint(screen, 500, 460);
    // The marker lands up and to the left: the picture is neither flipped nor mirrored.
    EXPECT_TRUE(Near(AtScreenPoint(screen, 204, 755), ToRgba(red), 2)) << AtScreenPoint(screen, 204, 755);
    // The marker's centre is 1.15 units left of and above the middle. With 1.67 units to the
    // square's half side of 430 pixels that is about 296 pixels from (500, 460), hence the point
    // (204, 755). A mirrored picture would show red here, at 500 + 296 = 796.
    EXPECT_TRUE(Near(AtScreenPoint(screen, 796, 755), AtScreenPoint(screen, 75, 35), 2)) << "card, right of centre";

    const Rgba card = AtScreenPoint(screen, 75, 35);
    // With (75, 35) these lie 5 pixels inside the four corners of the square. The card has one
    // flat colour, so they must match exactly.
    for (auto [x, y] : {std::pair{75, 885}, std::pair{925, 35}, std::pair{925, 885}})
        EXPECT_EQ(AtScreenPoint(screen, x, y), card) << x << ", " << y;
    // Four points 6 pixels beyond the middle of each edge, then two near opposite corners of the
    // screen. Together with the points inside they pin each edge to a few pixels.
    for (auto [x, y] : {std::pair{64, 460}, std::pair{936, 460}, std::pair{500, 24}, std::pair{500, 896},
                        std::pair{5, 5}, std::pair{995, 995}}) {
        const Rgba outside = AtScreenPoint(screen, x, y);
        EXPECT_FALSE(Near(outside, card, 20)) << x << ", " << y << " is backdrop, not card: " << outside;
        EXPECT_EQ(outside.a, 255);
    }
    // The backdrop is lighter at the top than at the bottom.
    EXPECT_GT(AtScreenPoint(screen, 5, 995).b, AtScreenPoint(screen, 5, 5).b + 20);
}

}  // namespace
}  // namespace LumekAvatar::Testing
