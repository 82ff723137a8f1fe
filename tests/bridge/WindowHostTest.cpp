#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <memory>

#include "bridge/BridgeFixture.h"
#include "engine/image/PngEncoder.h"
#include "engine/platform/Files.h"
#include "engine/platform/x11/X11Window.h"
#include "engine/render/Screen.h"
#include "engine/render/gl/GlContext.h"
#include "lumek_avatar.h"
#include "x11/X11Client.h"
#include "x11/XvfbServer.h"

namespace LumekAvatar::Testing {
namespace {

using Lumek::Image;

// Where the light card of the preview shows in a picture: the box around
// every pixel of its colour (rows counted from the top), and how many pixels
// inside the box are something else (the avatar).
struct Card {
    int left = 0, top = 0, right = -1, bottom = -1;  // inclusive
    int otherPixels = 0;
};

bool IsCardColour(const std::uint8_t* p) {
    // The main camera's clear colour (0.80, 0.84, 0.90).
    return std::abs(p[0] - 204) <= 3 && std::abs(p[1] - 214) <= 3 && std::abs(p[2] - 230) <= 3;
}

Card FindCard(const Image& picture) {
    Card card{picture.width, picture.height, -1, -1, 0};
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (IsCardColour(&picture.rgba[(static_cast<std::size_t>(y) * picture.width + x) * 4])) {
                card.left = std::min(card.left, x);
                card.right = std::max(card.right, x);
                card.top = std::min(card.top, y);
                card.bottom = std::max(card.bottom, y);
            }
    for (int y = card.top; y <= card.bottom; ++y)
        for (int x = card.left; x <= card.right; ++x)
            if (!IsCardColour(&picture.rgba[(static_cast<std::size_t>(y) * picture.width + x) * 4])) ++card.otherPixels;
    return card;
}

// The preview square of a view of that size, as pixel bounds of the picture
// (clipped to it: a tall view's square reaches past its sides).
Card ExpectedSquare(int width, int height) {
    const float side = 0.86f * height;
    const float left = (width - side) * 0.5f;
    const float top = height - 0.03f * height - side;
    return Card{std::max(0, static_cast<int>(std::lround(left))), static_cast<int>(std::lround(top)),
                std::min(width - 1, static_cast<int>(std::lround(left + side)) - 1),
                static_cast<int>(std::lround(top + side)) - 1, 0};
}

void ExpectSquare(const Card& found, int width, int height) {
    const Card expected = ExpectedSquare(width, height);
    EXPECT_NEAR(found.left, expected.left, 1) << width << "x" << height;
    EXPECT_NEAR(found.right, expected.right, 1) << width << "x" << height;
    EXPECT_NEAR(found.top, expected.top, 1) << width << "x" << height;
    EXPECT_NEAR(found.bottom, expected.bottom, 1) << width << "x" << height;
}

// Pixels that differ between two pictures of one size, and the box around them.
struct Difference {
    int count = 0;
    Card box;
};

Difference Compare(const Image& a, const Image& b) {
    Difference difference;
    difference.box = Card{a.width, a.height, -1, -1, 0};
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * a.width + x) * 4;
            if (std::abs(a.rgba[i] - b.rgba[i]) + std::abs(a.rgba[i + 1] - b.rgba[i + 1]) +
                    std::abs(a.rgba[i + 2] - b.rgba[i + 2]) <=
                6)
                continue;
            ++difference.count;
            difference.box.left = std::min(difference.box.left, x);
            difference.box.right = std::max(difference.box.right, x);
            difference.box.top = std::min(difference.box.top, y);
            difference.box.bottom = std::max(difference.box.bottom, y);
        }
    return difference;
}

// The module host of the sample content showing its screen in an X11 window
// of the screen's size (360x640), read back through the X server.
class WindowHostTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        if (auto why = Lumek::Testing::UseXvfb()) GTEST_SKIP() << *why;
        client = std::make_unique<Lumek::Testing::X11Client>();
        window = std::make_unique<Lumek::X11Window>(360, 640, "lumek test");
    }
    void TearDown() override {
        host.reset();
        window.reset();
        BridgeTest::TearDown();
    }

    // What the window shows once it shows the player's screen, written to
    // build/test-output/window/NAME.png for a person to look at.
    Image Shown(const std::string& name) {
        const Image screen = Lumek::Screen::CaptureScreen();
        Image picture = client->CaptureWhen(
            window->Id(), [&](const Image& shown) { return Lumek::Testing::DifferingPixels(shown, screen) == 0; });
        const auto folder = std::filesystem::path(LUMEK_BINARY_DIR) / "test-output" / "window";
        std::filesystem::create_directories(folder);
        Lumek::Files::WriteAllBytesAtomic((folder / (name + ".png")).string(), Lumek::PngEncoder().Encode(picture));
        return picture;
    }

    std::unique_ptr<Lumek::Testing::X11Client> client;
    std::unique_ptr<Lumek::X11Window> window;
};

TEST_F(WindowHostTest, TheComposedAvatarAppearsInTheWindow) {
    host->AttachWindow(window->NativeWindow());
    Frames(2);
    // Nothing is drawn before the first initiation has composed the avatar.
    EXPECT_EQ(FindCard(Shown("before-initiation")).right, -1);
    InitiateAndWait();
    Frames(2);
    const Card card = FindCard(Shown("initiated"));
    ExpectSquare(card, 360, 640);
    // The avatar stands in the card: a good part of it is not the card's colour.
    const int area = (card.right - card.left + 1) * (card.bottom - card.top + 1);
    EXPECT_GT(card.otherPixels, area / 50);
    EXPECT_LT(card.otherPixels, area / 2);
}

TEST_F(WindowHostTest, ALaterCommandChangesWhatTheWindowShows) {
    host->AttachWindow(window->NativeWindow());
    InitiateAndWait();
    // Time stands still, so that only the commands change the picture.
    host->GetPlayer().timeScale = 0;
    Frames(2);
    struct Case {
        const char* method;
        const char* argument;
    };
    Image before = Shown("before-commands");
    for (const Case& c : {Case{"SetSkinColor", "15"}, Case{"SetAvatarAccessory", "hair_bun"},
                          Case{"SetAvatarAccessory", "glasses_star"}}) {
        const std::string what = std::string(c.method) + "-" + c.argument;
        host->Command(c.method, c.argument);
        Frames(1);
        const Image after = Shown("after-" + what);
        const Difference changed = Compare(before, after);
        EXPECT_GT(changed.count, 100) << what;
        // Only the avatar changed, inside the card.
        const Card card = ExpectedSquare(360, 640);
        EXPECT_GE(changed.box.top, card.top) << what;
        EXPECT_LE(changed.box.bottom, card.bottom) << what;
        before = after;
    }
    // Without a command the picture stays as it is.
    Frames(2);
    EXPECT_EQ(Compare(before, Shown("after-commands")).count, 0);
}

TEST_F(WindowHostTest, AResizedWindowKeepsTheSquareCentredInIt) {
    host->AttachWindow(window->NativeWindow());
    InitiateAndWait();
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{640, 360}, Size{500, 500}, Size{800, 300}, Size{360, 640}}) {
        client->Resize(window->Id(), size.width, size.height);
        Frames(1);
        EXPECT_EQ(Lumek::Screen::width(), size.width);
        EXPECT_EQ(Lumek::Screen::height(), size.height);
        const Image shown = Shown("resized-" + std::to_string(size.width) + "x" + std::to_string(size.height));
        ASSERT_EQ(shown.width, size.width);
        const Card card = FindCard(shown);
        ExpectSquare(card, size.width, size.height);
        EXPECT_GT(card.otherPixels, 0) << "no avatar at " << size.width << "x" << size.height;
    }
}

TEST_F(WindowHostTest, TheCApiAttachesAndDetachesAWindow) {
    host.reset();  // one player at a time: the C API makes its own
    // A host's own context, current before every call, is current after it.
    std::shared_ptr<Lumek::Gl::GlContext> hostContext = Lumek::Gl::GlContext::Create();
    LumekPlayer* player = lumek_create(360, 640);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(lumek_attach_window(nullptr, window->NativeWindow()), 0);
    EXPECT_EQ(lumek_attach_window(player, nullptr), 0);
    EXPECT_TRUE(LogHas(Lumek::LogType::Exception, "no window given"));
    ASSERT_EQ(lumek_attach_window(player, window->NativeWindow()), 1);
    EXPECT_TRUE(hostContext->IsCurrent()) << "after lumek_attach_window";
    lumek_send_command(player, "Initiate", InitiateDocument("Host").c_str());
    for (int i = 0; i < 30; ++i) lumek_frame(player, 1.0f / 60.0f);
    const Image last = Shown("c-api");
    ExpectSquare(FindCard(last), 360, 640);

    // Detached, the window keeps its last picture while the player draws on.
    hostContext->MakeCurrent();  // the test's own screen reads above made the player's current
    lumek_detach_window(player);
    EXPECT_TRUE(hostContext->IsCurrent()) << "after lumek_detach_window";
    lumek_send_command(player, "SetSkinColor", "15");
    lumek_frame(player, 1.0f / 60.0f);
    EXPECT_GT(Compare(last, Lumek::Screen::CaptureScreen()).count, 100);
    EXPECT_EQ(Compare(last, client->Capture(window->Id())).count, 0);
    lumek_detach_window(player);  // twice is harmless
    lumek_detach_window(nullptr);
    lumek_destroy(player);
}

// Attaching a window moves the player to a device that can present; an
// export on render threads made before the move must not draw with them.
TEST_F(WindowHostTest, ExportsBeforeAndAfterTheWindowAttachesWriteTheSameFrames) {
    InitiateAndWait();
    const auto exportInto = [&](const std::string& folder) {
        const auto path = std::filesystem::path(LUMEK_BINARY_DIR) / "test-output" / "window" / folder;
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        calls.clear();
        host->Command("ExportAvatar", "{\"exportPath\":\"" + path.string() +
                                          "\",\"duration\":100,\"face\":\"" + Resource("faces/smile.png") +
                                          "\",\"skin\":\"3\",\"accessory\":[\"hair_short\"],\"properties\":["
                                          "{\"animation\":\"wave\",\"width\":32,\"height\":32,\"fileName\":\"w_\"},"
                                          "{\"animation\":\"jump\",\"width\":32,\"height\":32,\"fileName\":\"j_\"}]}");
        Frames(1);
        EXPECT_EQ(Methods(), std::vector<std::string>{"onAvatarExported"})
            << (calls.empty() ? "" : calls.front().argument.value_or(""));
        return path;
    };
    const auto before = exportInto("export-headless");
    host->AttachWindow(window->NativeWindow());
    Frames(1);
    const auto after = exportInto("export-windowed");
    std::vector<std::string> names;
    for (const auto& file : std::filesystem::directory_iterator(before)) names.push_back(file.path().filename());
    ASSERT_FALSE(names.empty());
    for (const auto& name : names)
        EXPECT_EQ(Lumek::Files::ReadAllBytes((after / name).string()), Lumek::Files::ReadAllBytes((before / name).string()))
            << name;
}

}  // namespace
}  // namespace LumekAvatar::Testing
