// A player that cannot draw: the GL loader finds no driver, so every camera
// fails when it draws. The failure is reported in every frame, and the rest
// of the frame still runs: the initiation answers, and an export run, which
// waits for the end of the frame, is answered as a failed run with its
// scenes removed in that same frame. Each case runs in a child process,
// whose GL loader is pointed at a driver list that does not exist before its
// first GL call.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Model/Export/ExportResult.h"
#include "engine/json/JsonRecord.h"
#include "hardening/ChildProcess.h"
#include "hardening/Session.h"

namespace LumekAvatar::Testing {
namespace {

const std::string NoDisplay = "No EGL display for GL ES 3 rendering";

TEST(DrawFailureTest, IsReportedAndTheRestOfTheFrameRuns) {
    ExpectPassesInChild([] {
        ASSERT_EQ(setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/egl_vendor.json", 1), 0);
        Session session;
        const auto reason = session.NoDisplay();
        if (!reason) GTEST_SKIP() << "this GL loader does not read the driver list from the environment";
        ASSERT_TRUE(reason->starts_with(NoDisplay)) << *reason;

        // From the frame in which the initiation switches the cameras on, drawing fails.
        bool initiated = false;
        ASSERT_NO_THROW(initiated = session.Initiate(session.InitiateDocument()));
        EXPECT_TRUE(initiated);
        EXPECT_TRUE(session.Log().Contains(Lumek::LogType::Exception, NoDisplay));

        session.ClearCalls();
        session.Command("ExportAvatar", session.ExportDocument({{"wave", "wave_", 16, 16}}).dump());
        ASSERT_NO_THROW(session.Frames(1));
        ASSERT_EQ(session.Methods(), (std::vector<std::string>{"onErrorMessage", "onAvatarExported"}));
        EXPECT_TRUE(session.Calls()[0].argument->starts_with("ExportAvatar: " + NoDisplay))
            << *session.Calls()[0].argument;
        EXPECT_EQ(session.Calls()[1].argument, Lumek::Json::ToJson(Model::Export::ExportResult()));
        EXPECT_EQ(session.ExportScenesLeft(), 0);
        EXPECT_TRUE(session.FrameFiles().empty());

        // The next command is served.
        session.ClearCalls();
        session.Command("SetAvatarAccessory", "hair_bun");
        ASSERT_NO_THROW(session.Frames(1));
        EXPECT_EQ(session.Methods(), std::vector<std::string>{"onSetAvatarAccessory"});
    });
}

}  // namespace
}  // namespace LumekAvatar::Testing
