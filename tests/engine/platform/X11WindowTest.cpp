/*
 * Opens windows on an Xvfb server and looks at them through a second X connection, so sizes and
 * pictures come from the server and not from the window's own records. The client also plays the
 * window manager and other programs by resizing, closing or destroying the window. ProcessEvents
 * has to run before Closed is asked, as that is where the tests expect such events to be taken in.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/x11/X11Window.h"
#include "x11/X11Client.h"
#include "x11/XvfbServer.h"

namespace Lumek::Testing {
namespace {

class X11WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip returns before client is made. GoogleTest then leaves out the test body but
        // still runs TearDown.
        if (auto why = UseXvfb()) GTEST_SKIP() << *why;
        client = std::make_unique<X11Client>();
        Log::AddSink(log);
    }
    void TearDown() override { Log::RemoveSink(log); }

    std::unique_ptr<X11Client> client;
    std::shared_ptr<CaptureLogSink> log = std::make_shared<CaptureLogSink>();
};

TEST_F(X11WindowTest, OpensMappedAtItsSize) {
    X11Window window(123, 45, "lumek test");
    EXPECT_EQ(client->Size(window.Id()), std::make_pair(123, 45));
    EXPECT_EQ(reinterpret_cast<unsigned long>(window.NativeWindow()), window.Id());
    EXPECT_EQ(window.DisplayName(), std::getenv("DISPLAY"));
    // Mapped: the server shows its (black) background.
    EXPECT_EQ(client->Capture(window.Id()).width, 123);
}

TEST_F(X11WindowTest, IsClosedByItsCloseButton) {
    X11Window window(64, 64, "lumek test");
    window.ProcessEvents();
    EXPECT_FALSE(window.Closed());
    client->Resize(window.Id(), 80, 70);  // other events are not a close
    window.ProcessEvents();
    EXPECT_FALSE(window.Closed());
    client->Close(window.Id());
    window.ProcessEvents();
    EXPECT_TRUE(window.Closed());
}

TEST_F(X11WindowTest, IsClosedWhenAnotherClientDestroysItAndGoesQuietly) {
    auto window = std::make_unique<X11Window>(64, 64, "lumek test");
    client->Destroy(window->Id());
    window->ProcessEvents();
    EXPECT_TRUE(window->Closed());
    // Destroying the object after its window is gone must not log anything.
    window.reset();
    EXPECT_TRUE(log->Entries().empty());
}

TEST_F(X11WindowTest, WithoutAServerItSaysWhy) {
    // Copied into a string because setenv and unsetenv may invalidate the pointer from getenv. The
    // value is put back after the loop for later tests.
    const std::string display = std::getenv("DISPLAY");
    struct Case {
        std::optional<std::string> display;
        const char* message;
    };
    // An unset and an empty DISPLAY must give the same message; a server that can't be reached is
    // named in its own.
    for (const Case& c : {Case{std::nullopt, "DISPLAY is not set"}, Case{"", "DISPLAY is not set"},
                          Case{":64999", "cannot open :64999"}}) {
        if (c.display)
            ::setenv("DISPLAY", c.display->c_str(), 1);
        else
            ::unsetenv("DISPLAY");
        try {
            X11Window window(64, 64, "lumek test");
            // Reached only if the constructor didn't throw, which fails the case.
            ADD_FAILURE() << "a window without a server";
        } catch (const X11NoDisplayError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
    ::setenv("DISPLAY", display.c_str(), 1);
}

}  // namespace
}  // namespace Lumek::Testing
