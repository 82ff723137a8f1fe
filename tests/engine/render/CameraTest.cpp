/*
 * Renders small scenes and compares single pixels to check what cameras draw, in which order, and
 * what they keep between renders. A typical test makes a camera and quads, renders either with the
 * camera directly or through player.Frame, and reads the target back as an image. Tests that loop
 * over cases destroy their objects at the end of each round, because a frame draws the whole scene
 * and leftovers would show in the next case. One test does without pictures and checks rays
 * against the camera's matrices.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "RenderFixture.h"
#include "engine/render/Screen.h"
#include "engine/scene/Transform.h"

namespace Lumek::Testing {
namespace {

using CameraTest = RenderTest;

// The quad is red in the top half of its picture and blue in the bottom
// half; the camera's background is the default transparent black.
struct Placement {
    const char* name;
    // The camera stands at the origin and looks along +Z, so this is the quad's distance in front
    // of it, or behind it when negative.
    float z;
    bool drawn;
};

// Takes the scene and player from RenderTest and adds the parameters, which TEST_P needs.
class CameraPlacementTest : public RenderTest, public ::testing::WithParamInterface<Placement> {};

TEST_P(CameraPlacementTest, DrawsWhatIsInFrontUprightInTheMiddle) {
    Camera& camera = MakeCamera("Camera", {0, 0, 0});
    auto material = ColourMaterial(glm::vec4(1));
    material->mainTexture = TwoBandTexture(8, 8, Red, Blue);
    MakeQuad("Quad", {-1, -1}, {1, 1}, GetParam().z, material);

    const Image picture = RenderAndRead(camera);
    const Rgba clear{0, 0, 0, 0};
    // At z = 5 the quad spans about pixels 21 to 43 of 64 each way.
    EXPECT_EQ(At(picture, 2, 2), clear);
    EXPECT_EQ(At(picture, 61, 61), clear);
    // In the middle column but above the quad, so a picture stretched upwards would be noticed.
    EXPECT_EQ(At(picture, 32, 10), clear);
    if (GetParam().drawn) {
        // Row 25 lies above the middle and row 39 below it, so a picture upside down would swap
        // the two colours.
        EXPECT_EQ(At(picture, 32, 25), ToRgba(Red));
        EXPECT_EQ(At(picture, 32, 39), ToRgba(Blue));
        EXPECT_EQ(At(picture, 24, 32).a, 255);
        EXPECT_EQ(At(picture, 40, 32).a, 255);
    } else {
        EXPECT_EQ(At(picture, 32, 25), clear);
        EXPECT_EQ(At(picture, 32, 39), clear);
    }
}

// Only z = 5 lies between the clip planes. Drawn without near clipping, the quad at 0.2 would be
// 25 times as large as at 5 and cover even the corners.
INSTANTIATE_TEST_SUITE_P(Quads, CameraPlacementTest,
                         ::testing::Values(Placement{"InFront", 5.0f, true}, Placement{"Behind", -5.0f, false},
                                           Placement{"NearerThanTheNearPlane", 0.2f, false},
                                           Placement{"PastTheFarPlane", 1500.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraTest, FollowsItsObjectsPlacement) {
    // Turned a quarter to the right, the camera looks along world +X.
    Camera& camera = MakeCamera("Camera", {0, 0, 0});
    camera.GetTransform().SetLocalEulerAngles({0, 90, 0});
    auto quad = SceneObject::Create("Quad");
    MeshRenderer& renderer = quad->AddComponent<MeshRenderer>();
    // The mesh lies around its own origin at z = 0, so the transform alone decides where the quad
    // is.
    renderer.sharedMesh = QuadMesh({-1, -1}, {1, 1}, 0);
    renderer.SetSharedMaterial(ColourMaterial(Green));
    quad->GetTransform().SetLocalPosition({5, 0, 0});
    // The quad gets the camera's turn, so it faces the camera as an unturned quad faces an
    // unturned camera.
    quad->GetTransform().SetLocalEulerAngles({0, 90, 0});

    EXPECT_EQ(At(RenderAndRead(camera), 32, 32), ToRgba(Green));
    // Now the camera looks along -X and the quad is behind it, which leaves the clear colour.
    camera.GetTransform().SetLocalEulerAngles({0, -90, 0});
    EXPECT_EQ(At(RenderAndRead(camera), 32, 32), (Rgba{0, 0, 0, 0}));
}

TEST_F(CameraTest, HigherDepthDrawsLaterOnASharedTarget) {
    // Each camera clears the whole target, so the one drawn last shows.
    struct Case {
        float firstMadeDepth;
        float secondMadeDepth;
        glm::vec4 expected;
    };
    // The second case turns the depths round, so the first camera is drawn last and red shows;
    // order of creation therefore doesn't decide. The third does the same with negative depths: -2
    // comes after -3.
    for (const Case& c : {Case{0, 1, Blue}, Case{1, 0, Red}, Case{-2, -3, Red}}) {
        Camera& first = MakeCamera("First", {0, 0, 0});
        first.backgroundColor = Red;
        first.depth = c.firstMadeDepth;
        Camera& second = MakeCamera("Second", {0, 0, 0}, 0);
        second.backgroundColor = Blue;
        second.depth = c.secondMadeDepth;
        // Both cameras must draw into one texture, or neither could cover the other's colour.
        second.targetTexture = first.targetTexture;

        player.Frame(1.0f / 60);
        EXPECT_EQ(At(Read(*first.targetTexture), 10, 10), ToRgba(c.expected))
            << "depths " << c.firstMadeDepth << " and " << c.secondMadeDepth;
        // Both cameras have to go before the next round, or its frame would draw them again.
        EngineObject::DestroyImmediate(first.GetSceneObject().SharedFromThis());
        EngineObject::DestroyImmediate(second.GetSceneObject().SharedFromThis());
    }
}

TEST_F(CameraTest, FrameDrawsOnlyEnabledCamerasOnActiveObjects) {
    struct Case {
        bool enabled;
        bool active;
        bool drawn;
    };
    // The flags are switched off one at a time, so each is shown to be enough to stop the drawing.
    for (const Case& c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
        Camera& camera = MakeCamera("Camera", {0, 0, 0});
        camera.backgroundColor = Green;
        camera.enabled = c.enabled;
        camera.GetSceneObject().SetActive(c.active);
        player.Frame(1.0f / 60);
        // A target no camera has drawn to reads as transparent black, while a drawn one shows the
        // green background.
        EXPECT_EQ(At(Read(*camera.targetTexture), 5, 5), c.drawn ? ToRgba(Green) : (Rgba{0, 0, 0, 0}))
            << "enabled " << c.enabled << ", active " << c.active;
        EngineObject::DestroyImmediate(camera.GetSceneObject().SharedFromThis());
    }
}

// First a green quad near the camera is drawn over a red background. Then
// it is switched off, a blue quad farther away is switched on, and the
// camera draws again over a black background with the flags under test.
TEST_F(CameraTest, ClearFlagsDecideWhatTheSecondRenderKeeps) {
    struct Case {
        CameraClearFlags flags;
        glm::vec4 middle;
        glm::vec4 corner;
    };
    // SolidColor wipes everything, so the far quad shows on black. Depth keeps the red corner but
    // forgets the near quad's distance, so blue covers green. Nothing keeps both: the stored depth
    // at 3 still hides the quad at 8, and green remains.
    for (const Case& c : {Case{CameraClearFlags::SolidColor, Blue, Black}, Case{CameraClearFlags::Depth, Blue, Red},
                          Case{CameraClearFlags::Nothing, Green, Red}}) {
        Camera& camera = MakeCamera("Camera", {0, 0, 0});
        camera.backgroundColor = Red;
        MeshRenderer& nearQuad = MakeQuad("Near", {-1, -1}, {1, 1}, 3, ColourMaterial(Green));
        // Three times the size at distance 8 looks only slightly larger than the near quad at 3,
        // so it covers the middle but not the corner.
        MeshRenderer& farQuad = MakeQuad("Far", {-3, -3}, {3, 3}, 8, ColourMaterial(Blue));
        farQuad.enabled = false;
        camera.Render();

        // Switching the near quad off means that any green in the second picture is left from the
        // first.
        nearQuad.enabled = false;
        farQuad.enabled = true;
        camera.clearFlags = c.flags;
        camera.backgroundColor = Black;
        const Image picture = RenderAndRead(camera);
        EXPECT_EQ(At(picture, 32, 32), ToRgba(c.middle)) << static_cast<int>(c.flags);
        EXPECT_EQ(At(picture, 1, 1), ToRgba(c.corner)) << static_cast<int>(c.flags);
        for (const char* name : {"Camera", "Near", "Far"})
            EngineObject::DestroyImmediate(player.GetScene().Find(name)->SharedFromThis());
    }
}

TEST_F(CameraTest, ScreenPointToRayMeetsWhatThePixelShows) {
    // A target twice as wide as high, with a moved and turned camera, shows errors in aspect or
    // rotation that a square view from the origin would hide.
    Camera& camera = MakeCamera("Camera", {1, 2, -3}, 200, 100);
    camera.GetTransform().SetLocalEulerAngles({10, 30, 0});
    camera.fieldOfView = 40;

    const Ray middle = camera.ScreenPointToRay({100, 50, 0});
    const glm::vec3 forward = camera.GetTransform().rotation() * glm::vec3(0, 0, 1);
    EXPECT_NEAR(glm::distance(middle.direction, forward), 0.0f, 1e-5f);
    // Rays start on the near plane and not at the camera's position.
    EXPECT_NEAR(glm::distance(middle.origin, glm::vec3(1, 2, -3) + forward * camera.nearClipPlane), 0.0f, 1e-5f);

    // Checks the rays by the opposite way: a point on the ray, projected with the matrices, must
    // land on the pixel it came from.
    const glm::mat4 viewToClip = camera.ProjectionMatrix() * camera.ViewMatrix();
    for (glm::vec2 pixel : {glm::vec2(0, 0), glm::vec2(200, 100), glm::vec2(30, 80), glm::vec2(170, 5)}) {
        const Ray ray = camera.ScreenPointToRay({pixel, 0});
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
        // Two points fix the whole line. A wrong direction could pass at the start of the ray but
        // not 25 units along it.
        for (float distance : {0.0f, 25.0f}) {
            const glm::vec4 clip = viewToClip * glm::vec4(ray.GetPoint(distance), 1);
            // Dividing by w gives -1 to 1, which is mapped to the target's size: (0, 0) becomes
            // (100, 50). There is no flip, so pixel y grows in the same direction as clip y.
            const glm::vec2 shown = (glm::vec2(clip) / clip.w * 0.5f + 0.5f) * glm::vec2(200, 100);
            EXPECT_NEAR(shown.x, pixel.x, 1e-2f) << "distance " << distance;
            EXPECT_NEAR(shown.y, pixel.y, 1e-2f) << "distance " << distance;
            if (distance == 0.0f) EXPECT_NEAR(clip.z / clip.w, -1.0f, 1e-4f);  // on the near plane
        }
    }
}

TEST_F(CameraTest, ScreenIsATargetOfItsOwnSize) {
    EXPECT_EQ(Screen::width(), 720);
    EXPECT_EQ(Screen::height(), 1280);
    EXPECT_TRUE(Screen::fullScreen());
    Screen::SetFullScreen(false);
    EXPECT_FALSE(Screen::fullScreen());

    Screen::SetResolution(40, 30);
    Camera& camera = MakeCamera("Camera", {0, 0, 0}, 0);
    camera.backgroundColor = Blue;
    MakeQuad("Quad", {-1, -1}, {1, 1}, 5, ColourMaterial(Green));
    // The aspect follows the screen's new size, as this camera draws to the screen.
    EXPECT_FLOAT_EQ(camera.aspect(), 40.0f / 30.0f);
    player.Frame(1.0f / 60);
    const Image picture = Screen::CaptureScreen();
    ASSERT_EQ(picture.width, 40);
    ASSERT_EQ(picture.height, 30);
    // The quad covers the middle of the 40 by 30 picture, and the pixel near the corner shows the
    // background.
    EXPECT_EQ(At(picture, 20, 15), ToRgba(Green));
    EXPECT_EQ(At(picture, 1, 1), ToRgba(Blue));

    EXPECT_THROW(Screen::SetResolution(0, 30), ArgumentException);
    // A refused size must leave the earlier resolution in place.
    EXPECT_EQ(Screen::width(), 40);
}

}  // namespace
}  // namespace Lumek::Testing
