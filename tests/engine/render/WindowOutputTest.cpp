#include <gtest/gtest.h>

#include <memory>

#include "RenderFixture.h"
#include "engine/core/Log.h"
#include "engine/platform/x11/X11Window.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/gl/GlError.h"
#include "x11/X11Client.h"
#include "x11/XvfbServer.h"

namespace Lumek::Testing {
namespace {

// A screen camera over a backdrop colour and a quad in the upper left that
// shows a picture red above green, so that a mirrored or shifted copy of the
// screen cannot pass for it.
class WindowOutputTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        if (IsSkipped()) return;
        if (auto why = UseXvfb()) GTEST_SKIP() << *why;
        client = std::make_unique<X11Client>();
        Screen::SetResolution(160, 120);
        camera = &MakeCamera("Screen Camera", {0, 0, 0}, 0);
        camera->backgroundColor = Blue;
        auto material = ColourMaterial(glm::vec4(1));
        material->mainTexture = TwoBandTexture(8, 8, Red, Green);
        MakeQuad("Quad", {-2.5f, 0}, {-0.5f, 2}, 5, material);
    }

    // What the window shows once it shows the screen (the last try if never).
    Image ShownScreen(const X11Window& window) {
        const Image screen = Screen::CaptureScreen();
        return client->CaptureWhen(window.Id(), [&](const Image& shown) { return DifferingPixels(shown, screen) == 0; });
    }
    // How many pixels of the window differ from the screen; -1 for another size.
    int PixelsOffScreen(const X11Window& window) { return DifferingPixels(ShownScreen(window), Screen::CaptureScreen()); }

    std::unique_ptr<X11Client> client;
    Camera* camera = nullptr;
};

TEST_F(WindowOutputTest, ShowsTheScreenAsItIsAfterEveryFrame) {
    X11Window window(160, 120, "test");
    Screen::AttachWindow(window.NativeWindow());
    ASSERT_TRUE(Screen::HasWindow());
    player.Frame(1.0f / 60);
    EXPECT_EQ(PixelsOffScreen(window), 0);
    const Image screen = Screen::CaptureScreen();
    // The quad's picture sits upright in the upper left, over the backdrop.
    EXPECT_EQ(At(screen, 150, 110), ToRgba(Blue));
    EXPECT_EQ(At(screen, 40, 20), ToRgba(Red));
    EXPECT_EQ(At(screen, 40, 50), ToRgba(Green));

    camera->backgroundColor = Black;
    player.Frame(1.0f / 60);
    EXPECT_EQ(At(ShownScreen(window), 150, 110), ToRgba(Black));
}

TEST_F(WindowOutputTest, TheScreenTakesTheWindowsSizeBeforeEachFrame) {
    X11Window window(160, 120, "test");
    Screen::AttachWindow(window.NativeWindow());
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{240, 90}, Size{64, 200}, Size{64, 200}, Size{160, 120}}) {
        client->Resize(window.Id(), size.width, size.height);
        player.Frame(1.0f / 60);
        EXPECT_EQ(Screen::width(), size.width);
        EXPECT_EQ(Screen::height(), size.height);
        EXPECT_EQ(PixelsOffScreen(window), 0) << size.width << "x" << size.height;
    }
    // A size the host sets is taken back by the window at the next frame.
    Screen::SetResolution(100, 100);
    player.Frame(1.0f / 60);
    EXPECT_EQ(Screen::width(), 160);
    EXPECT_EQ(Screen::height(), 120);
}

TEST_F(WindowOutputTest, GpuObjectsMadeOffScreenFollowToTheWindowsDisplay) {
    // Drawn headless first: the texture and the mesh exist on the first device.
    player.Frame(1.0f / 60);
    ASSERT_EQ(At(Screen::CaptureScreen(), 40, 20), ToRgba(Red));
    X11Window window(160, 120, "test");
    Screen::AttachWindow(window.NativeWindow());
    player.Frame(1.0f / 60);
    const Image shown = ShownScreen(window);
    EXPECT_EQ(At(shown, 40, 20), ToRgba(Red));
    EXPECT_EQ(At(shown, 40, 50), ToRgba(Green));
    EXPECT_EQ(DifferingPixels(shown, Screen::CaptureScreen()), 0);
}

TEST_F(WindowOutputTest, ALostWindowLeavesTheScreenOffScreenAndANewOneAttaches) {
    auto first = std::make_unique<X11Window>(160, 120, "first");
    Screen::AttachWindow(first->NativeWindow());
    player.Frame(1.0f / 60);
    // Another client destroys it while it is attached; frames go on.
    client->Destroy(first->Id());
    first->ProcessEvents();
    EXPECT_TRUE(first->Closed());
    for (int i = 0; i < 3; ++i) player.Frame(1.0f / 60);
    Screen::DetachWindow();
    first.reset();
    EXPECT_FALSE(Screen::HasWindow());

    camera->backgroundColor = Black;
    player.Frame(1.0f / 60);
    EXPECT_EQ(At(Screen::CaptureScreen(), 150, 110), ToRgba(Black));

    X11Window second(200, 150, "second");
    Screen::AttachWindow(second.NativeWindow());
    player.Frame(1.0f / 60);
    EXPECT_EQ(Screen::width(), 200);
    EXPECT_EQ(PixelsOffScreen(second), 0);
}

TEST_F(WindowOutputTest, AnotherWindowReplacesTheOneAttached) {
    X11Window first(160, 120, "first");
    X11Window second(160, 120, "second");
    client->Move(second.Id(), 200, 0);  // side by side, so that both can be seen
    Screen::AttachWindow(first.NativeWindow());
    player.Frame(1.0f / 60);
    Screen::AttachWindow(second.NativeWindow());
    camera->backgroundColor = Black;
    player.Frame(1.0f / 60);
    EXPECT_EQ(At(ShownScreen(second), 150, 110), ToRgba(Black));
    EXPECT_EQ(At(client->Capture(first.Id()), 150, 110), ToRgba(Blue));
}

TEST_F(WindowOutputTest, NoWindowIsRefusedAndDrawingGoesOnOffScreen) {
    EXPECT_THROW(Screen::AttachWindow(nullptr), Gl::GlError);
    EXPECT_FALSE(Screen::HasWindow());
    player.Frame(1.0f / 60);
    EXPECT_EQ(At(Screen::CaptureScreen(), 150, 110), ToRgba(Blue));
}

}  // namespace
}  // namespace Lumek::Testing
