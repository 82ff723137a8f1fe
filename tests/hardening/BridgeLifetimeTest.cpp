// The bridge goes while an export run is under way (its scene object is
// destroyed): the host class bound before keeps hearing the run's answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Model/Export/ExportResult.h"
#include "bridge/ModuleHost.h"
#include "engine/json/JsonRecord.h"
#include "engine/scene/SceneObject.h"
#include "hardening/SessionTest.h"

namespace LumekAvatar::Testing {
namespace {

struct RunAfterTheBridge {
    const char* name;
    bool missingFolder;  // the frames go to a folder that does not exist
    std::vector<std::string> answers;
};

// GoogleTest prints the parameter with this; without it a failure would show the struct's raw
// bytes.
std::ostream& operator<<(std::ostream& out, const RunAfterTheBridge& c) { return out << c.name; }

// The answers are listed in the order they must arrive: a failed run reports its error first and
// then still sends its export result.
const RunAfterTheBridge Runs[] = {
    {"WritesItsFrames", false, {"onAvatarExported"}},
    {"FailsWritingItsFrames", true, {"onErrorMessage", "onAvatarExported"}},
};

class BridgeLifetimeTest : public SessionTest, public ::testing::WithParamInterface<RunAfterTheBridge> {};

TEST_P(BridgeLifetimeTest, ARunUnderWayAnswersAfterTheBridgeIsDestroyed) {
    const RunAfterTheBridge& c = GetParam();
    nlohmann::json request = session->ExportDocument({{"wave", "wave_", 16, 16}});
    if (c.missingFolder) request["exportPath"] = (session->FrameDir() / "missing").string();
    // The run has to be started before the bridge goes, and no frame is played in between, so its
    // answers are still to come.
    session->Command("ExportAvatar", request.dump());

    Lumek::SceneObject* bridge = session->Player().GetScene().Find(ModuleHost::BridgeObjectName);
    ASSERT_NE(bridge, nullptr);
    // DestroyImmediate takes shared ownership, hence shared_from_this; the raw `bridge` pointer
    // must not be used after this call.
    Lumek::EngineObject::DestroyImmediate(bridge->shared_from_this());
    ASSERT_EQ(session->Player().GetScene().Find(ModuleHost::BridgeObjectName), nullptr);

    session->Frames(3);
    // Stops the test on a mismatch, because the lines below take the last call and, for the
    // failing run, the first one without checking that they exist.
    ASSERT_EQ(session->Methods(), c.answers);
    const std::string result = *session->Calls().back().argument;
    if (c.missingFolder) {
        const std::string error = *session->Calls()[0].argument;
        EXPECT_TRUE(error.starts_with("ExportAvatar: Cannot create ")) << error;
        // Nothing was written, so the result has to equal a default-constructed one.
        EXPECT_EQ(result, Lumek::Json::ToJson(Model::Export::ExportResult()));
    } else {
        EXPECT_NE(result.find("\"fileName\":\"wave_\""), std::string::npos) << result;
        EXPECT_TRUE(std::filesystem::exists(session->FrameDir() / "wave_001.png"));
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, BridgeLifetimeTest, ::testing::ValuesIn(Runs),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace LumekAvatar::Testing
