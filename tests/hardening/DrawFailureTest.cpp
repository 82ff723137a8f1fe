// A player whose GL context is lost after start-up, as a device's context
// can be: every draw fails. The failure is reported in every frame, and the
// rest of the frame still runs: an export run, which waits for the end of
// the frame, is answered as a failed run with its scenes removed in that same
// frame, and the next command is served. The case runs in a child process,
// since the context stays lost for the rest of the process.
#include <gtest/gtest.h>

#include <EGL/egl.h>

#include <string>
#include <vector>

#include "Model/Export/ExportResult.h"
#include "engine/json/JsonRecord.h"
#include "hardening/ChildProcess.h"
#include "hardening/Session.h"

namespace LumekAvatar::Testing {
namespace {

// Destroys the player's EGL context under it (the display stays, so the
// driver stays loaded).
void LoseTheContext() {
    const EGLDisplay display = eglGetCurrentDisplay();
    const EGLContext context = eglGetCurrentContext();
    ASSERT_NE(context, EGL_NO_CONTEXT);
    ASSERT_EQ(eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT), EGL_TRUE);
    ASSERT_EQ(eglDestroyContext(display, context), EGL_TRUE);
}

TEST(DrawFailureTest, IsReportedAndTheRestOfTheFrameRuns) {
    ExpectPassesInChild([] {
        Session session;
        ASSERT_TRUE(session.Initiate(session.InitiateDocument()));
        ASSERT_NO_FATAL_FAILURE(LoseTheContext());

        // The preview camera's draw fails and is reported; the frame goes on.
        session.ClearCalls();
        ASSERT_NO_THROW(session.Frames(1));
        EXPECT_TRUE(session.Log().Contains(Lumek::LogType::Exception, "eglMakeCurrent"));

        session.Command("ExportAvatar", session.ExportDocument({{"wave", "wave_", 16, 16}}).dump());
        ASSERT_NO_THROW(session.Frames(1));
        ASSERT_EQ(session.Methods(), (std::vector<std::string>{"onErrorMessage", "onAvatarExported"}));
        EXPECT_TRUE(session.Calls()[0].argument->starts_with("ExportAvatar: ")) << *session.Calls()[0].argument;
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
