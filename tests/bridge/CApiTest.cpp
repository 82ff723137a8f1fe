#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bridge/BridgeFixture.h"
#include "engine/render/gl/GlContext.h"
#include "lumek_avatar.h"

namespace LumekAvatar::Testing {
namespace {

constexpr float FrameSeconds = 1.0f / 60.0f;

// What a C host heard: host calls as "Class.method(argument)", log lines and
// export progress.
struct Heard {
    std::vector<std::string> calls;
    std::vector<std::pair<int, std::string>> log;
    struct Progress {
        int entry, done, total;
    };
    std::vector<Progress> progress;
    std::size_t callsAtFirstProgress = 0;

    bool Called(const std::string& method) const {
        for (const auto& call : calls)
            if (call.find("." + method + "(") != std::string::npos) return true;
        return false;
    }
    bool Logged(int level, const std::string& fragment) const {
        for (const auto& [lineLevel, message] : log)
            if (lineLevel == level && message.find(fragment) != std::string::npos) return true;
        return false;
    }
};

void RecordCall(void* user, const char* className, const char* method, const char* argument) {
    static_cast<Heard*>(user)->calls.push_back(std::string(className) + "." + method + "(" +
                                               (argument ? argument : "<none>") + ")");
}

void RecordLog(void* user, int level, const char* message) {
    static_cast<Heard*>(user)->log.emplace_back(level, message);
}

void RecordProgress(void* user, int entry, int done, int total) {
    auto& heard = *static_cast<Heard*>(user);
    if (heard.progress.empty()) heard.callsAtFirstProgress = heard.calls.size();
    heard.progress.push_back({entry, done, total});
}

// The C API as a C host uses it: its own players, callbacks into `heard`.
// The fixture's own host is let go first, since one player lives at a time.
class CApiTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        host.reset();
        lumek_set_log_callback(RecordLog, &heard);
    }
    void TearDown() override {
        if (player) lumek_destroy(player);
        lumek_set_log_callback(nullptr, nullptr);
        BridgeTest::TearDown();
    }

    LumekPlayer* Create(int width = 320, int height = 480) {
        player = lumek_create(width, height);
        if (player) lumek_set_callback(player, RecordCall, &heard);
        return player;
    }
    void Destroy() {
        lumek_destroy(player);
        player = nullptr;
    }
    // Steps frames until `method` was heard; false after two seconds of frames.
    bool FramesUntil(const std::string& method) {
        for (int i = 0; i < 120; ++i) {
            if (heard.Called(method)) return true;
            lumek_frame(player, FrameSeconds);
        }
        return heard.Called(method);
    }
    // The avatar of an export request: face, skin and accessories.
    std::string ExportLook() const {
        return R"("face":")" + Resource("faces/smile.png") + R"(","skin":"3","accessory":["hair_short"])";
    }
    bool Initiate(const std::string& reflection = "com.example.CHost") {
        lumek_send_command(player, "Initiate", InitiateDocument(reflection).c_str());
        return FramesUntil("onInitiated");
    }

    Heard heard;
    LumekPlayer* player = nullptr;
};

// The C API drives the same module: a host written in C hears the callbacks
// through its function pointer.
TEST_F(CApiTest, TheCApiDrivesTheModule) {
    ASSERT_NE(Create(), nullptr);
    ASSERT_TRUE(Initiate());
    lumek_send_command(player, "SetAvatarAccessory", "hair_bun");
    lumek_send_command(player, "SetSkinColor", nullptr);  // no argument: nothing to do, no answer
    lumek_set_application_paused(player, 1);
    lumek_send_command(player, "UnloadUnity", nullptr);
    EXPECT_EQ(lumek_unload_requested(player), 1);
    EXPECT_EQ(heard.calls, (std::vector<std::string>{
                               "com.example.CHost.onInitiated(<none>)",
                               R"(com.example.CHost.onSetAvatarAccessory({"array":["hair_bun","shirt_tee"]}))"}));
    // Calls on an absent player are ignored.
    lumek_send_command(nullptr, "Pause", nullptr);
    lumek_frame(nullptr, 0.1f);
    EXPECT_EQ(lumek_unload_requested(nullptr), 0);
    EXPECT_NE(lumek_read_screen(nullptr, nullptr, 0, 0), 0);
}

TEST_F(CApiTest, OnePlayerLivesAtATime) {
    LumekPlayer* first = Create();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(lumek_create(320, 480), nullptr);
    EXPECT_TRUE(heard.Logged(LUMEK_LOG_EXCEPTION, "a player already lives in this process"));
    Destroy();
    ASSERT_NE(Create(), nullptr);
    EXPECT_TRUE(Initiate());
}

// Without any GL driver EGL opens no display: creation says why and gives no
// player. In a child process, which reads the environment afresh.
TEST(CApiWithoutGl, CreationGivesNoPlayerAndSaysWhy) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ::setenv("LIBGL_DRIVERS_PATH", "/nonexistent", 1);
    EXPECT_EXIT(
        {
            Heard heard;
            lumek_set_log_callback(RecordLog, &heard);
            const bool none = lumek_create(320, 480) == nullptr;
            const bool told = heard.Logged(LUMEK_LOG_EXCEPTION, "lumek_create: no player can be made: No EGL display");
            std::exit(none && told ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    ::unsetenv("LIBGL_DRIVERS_PATH");
}

// A host that keeps its own GL context current finds it current after every
// call, and the player still draws and exports into its own.
TEST_F(CApiTest, TheHostsGlContextStaysCurrentAndThePlayerStillWorks) {
    std::shared_ptr<Lumek::Gl::GlContext> hostContext = Lumek::Gl::GlContext::Create();
    ASSERT_NE(Create(), nullptr);
    EXPECT_TRUE(hostContext->IsCurrent()) << "after lumek_create";
    lumek_send_command(player, "Initiate", InitiateDocument("com.example.CHost").c_str());
    EXPECT_TRUE(hostContext->IsCurrent()) << "after lumek_send_command";
    ASSERT_TRUE(FramesUntil("onInitiated"));
    EXPECT_TRUE(hostContext->IsCurrent()) << "after lumek_frame";

    std::vector<unsigned char> screen(320 * 480 * 4);
    ASSERT_EQ(lumek_read_screen(player, screen.data(), 320, 480), 0);
    EXPECT_TRUE(hostContext->IsCurrent()) << "after lumek_read_screen";
    EXPECT_NE(std::vector<unsigned char>(screen.begin(), screen.begin() + 4),
              std::vector<unsigned char>(screen.begin() + screen.size() / 2, screen.begin() + screen.size() / 2 + 4))
        << "the preview was not drawn";

    const std::string frames = Resource("c-frames");
    std::filesystem::create_directories(frames);
    lumek_send_command(player, "ExportAvatar",
                       (R"({"exportPath":")" + frames +
                        R"(","duration":40,)" + ExportLook() + R"(,"properties":[{"animation":"wave","width":64,"height":64,"fileName":"w_"}]})")
                           .c_str());
    ASSERT_TRUE(FramesUntil("onAvatarExported"));
    EXPECT_TRUE(hostContext->IsCurrent()) << "after the export";
    EXPECT_FALSE(heard.Called("onErrorMessage")) << ::testing::PrintToString(heard.calls);
    EXPECT_TRUE(std::filesystem::exists(frames + "/w_001.png"));
    Destroy();
    EXPECT_TRUE(hostContext->IsCurrent()) << "after lumek_destroy";
}

// Log lines reach the callback with their level, with the key cut out; after
// the callback is taken away it hears nothing more.
TEST_F(CApiTest, TheLogCallbackHearsFailuresWithoutTheKey) {
    const std::string key = "k3y-0123456789ab";
    ASSERT_NE(Create(), nullptr);
    lumek_send_command(player, "Initiate",
                       InitiateDocument("com.example.CHost", R"(,"decryptionKey":")" + key + "\"").c_str());
    lumek_send_command(player, "SetAvatarAccessory", ("no_such_" + key).c_str());
    EXPECT_TRUE(heard.Logged(LUMEK_LOG_EXCEPTION, "no_such_***"));
    for (const auto& [level, message] : heard.log) EXPECT_EQ(message.find(key), std::string::npos) << message;

    lumek_set_log_callback(nullptr, nullptr);
    const std::size_t lines = heard.log.size();
    lumek_send_command(player, "SetAvatarAccessory", "no_such_accessory");
    EXPECT_EQ(heard.log.size(), lines);
}

// A player made after an earlier one bound a host class announces start-up to
// it, when the callback is set before the first frame; once a frame has run
// without a callback the announcement is gone.
TEST_F(CApiTest, StartUpReachesAClassBoundByAnEarlierPlayer) {
    for (const bool callbackBeforeFirstFrame : {true, false}) {
        SCOPED_TRACE(callbackBeforeFirstFrame ? "callback before the first frame" : "callback after it");
        ASSERT_NE(Create(), nullptr);
        ASSERT_TRUE(Initiate("com.example.First"));
        Destroy();
        heard.calls.clear();

        player = lumek_create(320, 480);
        ASSERT_NE(player, nullptr);
        if (!callbackBeforeFirstFrame) lumek_frame(player, FrameSeconds);
        lumek_set_callback(player, RecordCall, &heard);
        lumek_frame(player, FrameSeconds);
        const std::vector<std::string> expected =
            callbackBeforeFirstFrame ? std::vector<std::string>{"com.example.First.onUnityStarted(<none>)"}
                                     : std::vector<std::string>{};
        EXPECT_EQ(heard.calls, expected);
        Destroy();
    }
}

TEST_F(CApiTest, ReadScreenCopiesTheScreenOfItsSizeOnly) {
    ASSERT_NE(Create(320, 480), nullptr);
    ASSERT_TRUE(Initiate());
    lumek_frame(player, FrameSeconds);
    std::vector<unsigned char> wrong(320 * 479 * 4, 7);
    EXPECT_NE(lumek_read_screen(player, wrong.data(), 320, 479), 0);
    EXPECT_EQ(wrong, std::vector<unsigned char>(wrong.size(), 7)) << "a refused read wrote into the buffer";

    std::vector<unsigned char> screen(320 * 480 * 4);
    ASSERT_EQ(lumek_read_screen(player, screen.data(), 320, 480), 0);
    const auto pixel = [&](int x, int y) {
        const auto at = screen.begin() + (static_cast<std::ptrdiff_t>(y) * 320 + x) * 4;
        return std::vector<unsigned char>(at, at + 4);
    };
    // The avatar stands in the centred square (rows 80 to 400) with its feet
    // near the square's bottom and room above its head: seen top row first,
    // the gap above it is the larger one.
    int top = -1, bottom = -1;
    for (int y = 80; y < 400; ++y) {
        bool avatar = false;
        for (int x = 5; x < 315 && !avatar; ++x) avatar = pixel(x, y) != pixel(5, y);
        if (!avatar) continue;
        if (top < 0) top = y;
        bottom = y;
    }
    ASSERT_GE(top, 0) << "no avatar in the square";
    EXPECT_GT(top - 80, 400 - bottom) << "the avatar spans rows " << top << " to " << bottom;
    for (std::size_t i = 3; i < screen.size(); i += 4) ASSERT_EQ(screen[i], 255) << "pixel " << i / 4;
}

TEST_F(CApiTest, ExportProgressCountsEveryEntryUpToItsFramesBeforeTheAnswer) {
    ASSERT_NE(Create(), nullptr);
    ASSERT_TRUE(Initiate());
    lumek_set_progress_callback(player, RecordProgress, &heard);
    const std::string frames = Resource("progress-frames");
    std::filesystem::create_directories(frames);
    heard.calls.clear();
    lumek_send_command(player, "ExportAvatar",
                       (R"({"exportPath":")" + frames + R"(","duration":100,)" + ExportLook() + R"(,"properties":[)" +
                        R"({"animation":"wave","width":32,"height":32,"fileName":"a_"},)" +
                        R"({"animation":"idle","width":32,"height":32,"fileName":"b_"}]})")
                           .c_str());
    ASSERT_TRUE(FramesUntil("onAvatarExported"));
    ASSERT_FALSE(heard.progress.empty());
    EXPECT_EQ(heard.callsAtFirstProgress, 0u) << "progress came after the answer";
    for (int entry = 0; entry < 2; ++entry) {
        SCOPED_TRACE(entry);
        int done = 0, total = -1;
        for (const auto& told : heard.progress) {
            if (told.entry != entry) continue;
            EXPECT_EQ(told.done, done + 1);
            done = told.done;
            total = told.total;
        }
        EXPECT_GT(total, 0);
        EXPECT_EQ(done, total);
    }
}

// Inside a host callback a command runs at once; frame, destroy and setting
// callbacks are refused and said so, and the player goes on.
struct Reentry {
    LumekPlayer* player = nullptr;
    Heard* heard = nullptr;
};

void CallBackIntoThePlayer(void* user, const char* className, const char* method, const char* argument) {
    auto& reentry = *static_cast<Reentry*>(user);
    RecordCall(reentry.heard, className, method, argument);
    if (std::string(method) != "onInitiated") return;
    lumek_frame(reentry.player, FrameSeconds);
    lumek_destroy(reentry.player);
    lumek_set_callback(reentry.player, nullptr, nullptr);
    lumek_set_progress_callback(reentry.player, nullptr, nullptr);
    // Refused before any window is looked at: none is needed to see it.
    lumek_attach_window(reentry.player, nullptr);
    lumek_detach_window(reentry.player);
    lumek_send_command(reentry.player, "SetAvatarAccessory", "hair_bun");
}

TEST_F(CApiTest, ACallbackMayCommandButNotFrameOrDestroy) {
    ASSERT_NE(Create(), nullptr);
    Reentry reentry{player, &heard};
    lumek_set_callback(player, CallBackIntoThePlayer, &reentry);
    ASSERT_TRUE(Initiate());
    EXPECT_TRUE(heard.Called("onSetAvatarAccessory"));
    for (const char* refused : {"lumek_frame", "lumek_destroy", "lumek_set_callback", "lumek_set_progress_callback",
                                "lumek_attach_window", "lumek_detach_window"})
        EXPECT_TRUE(heard.Logged(LUMEK_LOG_EXCEPTION, std::string(refused) + ": called inside a callback")) << refused;
    lumek_send_command(player, "SetAvatarAccessory", "hair_short");
    EXPECT_EQ(heard.calls.back(), R"(com.example.CHost.onSetAvatarAccessory({"array":["hair_short","shirt_tee"]}))");
}

}  // namespace
}  // namespace LumekAvatar::Testing
