/*
 * Tests the view command, which shows a running session in an X11 window. One test removes the
 * display and expects a refusal. The other starts the program as a child process on a virtual X
 * server, feeds it script lines, and checks both its output and captures of its window until it
 * closes that window. Later steps rely on the child having reached the earlier ones, so the order
 * of writes, reads and captures matters.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/CliProcess.h"
#include "e2e/CliRunner.h"
#include "x11/X11Client.h"
#include "x11/XvfbServer.h"

namespace LumekAvatar::Testing {
namespace {

// The share of a picture's pixels in the preview card's light colour.
double CardShare(const Lumek::Image& picture) {
    int card = 0;
    // Each colour channel may differ by 3 from 204, 214 and 230; alpha is not looked at.
    for (std::size_t i = 0; i < picture.rgba.size(); i += 4)
        if (std::abs(picture.rgba[i] - 204) <= 3 && std::abs(picture.rgba[i + 1] - 214) <= 3 &&
            std::abs(picture.rgba[i + 2] - 230) <= 3)
            ++card;
    // The counter holds pixels and size() holds bytes, hence the factor 4: 30 card pixels out of
    // 100 give 120 / 400 = 0.3. An empty picture gives 0 instead of a division by zero.
    return picture.rgba.empty() ? 0 : card * 4.0 / static_cast<double>(picture.rgba.size());
}

TEST(ViewCommandTest, WithoutADisplayItSaysSoAndExitsWithUsageStatus) {
    const char* display = std::getenv("DISPLAY");
    // Copied first, because the pointer from getenv may no longer be valid once the variable is
    // removed.
    const std::string saved = display ? display : "";
    ::unsetenv("DISPLAY");
    const CliResult result = RunCli("view", "Pause\n");
    // The environment belongs to the whole test process, so the display is put back before the
    // checks for the tests that follow.
    if (!saved.empty()) ::setenv("DISPLAY", saved.c_str(), 1);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("DISPLAY is not set"), std::string::npos) << result.err;
}

TEST(ViewCommandTest, ShowsTheSessionLiveAndEndsWhenTheWindowIsClosed) {
    if (auto why = Lumek::Testing::UseXvfb()) GTEST_SKIP() << *why;
    TempDir folder;
    const std::string res = folder / "res";
    ASSERT_EQ(RunCli("sample '" + res + "'").status, 0);

    CliProcess view({"view", "--resources", res, "--screen", "300x400"});
    const std::string announced = view.ReadErrorUntil("window 0x");
    ASSERT_FALSE(announced.empty()) << view.Error();
    // With base 16 stoul accepts the 0x prefix and stops at the first character that is not a
    // hexadecimal digit, so text after the number does no harm.
    const unsigned long window = std::stoul(announced.substr(announced.find("0x")), nullptr, 16);
    Lumek::Testing::X11Client client;
    EXPECT_EQ(client.Size(window), std::make_pair(300, 400));

    view.WriteLine("Initiate {\"path\":\"" + res + "\",\"reflection\":\"Host\",\"face\":\"" + res +
                   "/faces/smile.png\",\"animation\":\"wave\",\"defaultAccessories\":[\"shirt_tee\"],"
                   "\"currentAccessories\":[\"hair_short\"],\"skin\":\"3\"}");
    // Keeps the accessory command back until the initiation is answered, which fixes the order of
    // the two callbacks checked at the end.
    view.WriteLine("@wait onInitiated 5");
    view.WriteLine("SetAvatarAccessory hair_bun");
    ASSERT_FALSE(view.ReadOutputUntil("onInitiated").empty()) << view.Error();
    // The card and the avatar in it show once the initiation is done.
    const Lumek::Image shown =
        client.CaptureWhen(window, [](const Lumek::Image& picture) { return CardShare(picture) > 0.3; });
    EXPECT_GT(CardShare(shown), 0.3);
    // The upper limit makes sure that something other than the plain card is drawn as well.
    EXPECT_LT(CardShare(shown), 0.95);
    // The animation plays on between commands: the picture keeps changing.
    const Lumek::Image later =
        client.CaptureWhen(window, [&](const Lumek::Image& picture) { return Lumek::Testing::DifferingPixels(picture, shown) > 50; });
    EXPECT_GT(Lumek::Testing::DifferingPixels(later, shown), 50);
    EXPECT_FALSE(view.ReadOutputUntil("onSetAvatarAccessory").empty());

    // No script line ends the session, so closing the window alone must make the program exit with
    // status 0.
    client.Close(window);
    EXPECT_EQ(view.Wait(), 0) << view.Error();
    // Compared as a whole, so an extra callback fails too. hair_bun has taken the place of
    // hair_short.
    EXPECT_EQ(view.Output(),
              "{\"class\":\"Host\",\"method\":\"onInitiated\"}\n"
              "{\"class\":\"Host\",\"method\":\"onSetAvatarAccessory\",\"arg\":\"{\\\"array\\\":[\\\"hair_bun\\\"]}\"}\n");
}

}  // namespace
}  // namespace LumekAvatar::Testing
