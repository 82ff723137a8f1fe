/*
 * Drives the export the way the host does: a JSON request goes into AppLinks, and the host calls
 * that come back are recorded. SetUp installs the recording handler and wires an exporter object
 * to the bridge; ExportAvatar then sends a request and steps the one frame in which the run
 * completes. The tests check which methods were called, in what order and with what text.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Model/Export/ExportResult.h"
#include "bridge/AppLinks.h"
#include "engine/core/Log.h"
#include "engine/host/HostClass.h"
#include "engine/json/JsonRecord.h"
#include "engine/scene/SceneObject.h"
#include "export/AvatarExport.h"
#include "export/ExportFixture.h"

namespace LumekAvatar::Testing {
namespace {

using Model::Export::ExportConfig;
using Model::Export::ExportResult;

struct HostCall {
    std::string method;
    std::optional<std::string> argument;
};

// The exporter behind the real bridge, as the module's scene has them: the
// host's ExportAvatar goes through AppLinks and the answers come back as host
// calls of the class the request binds.
class ExportBridgeTest : public ExportFixture {
protected:
    void SetUp() override {
        ExportFixture::SetUp();
        // A skip in the base SetUp returns only from that function, so the check is repeated here
        // before anything else is built.
        if (IsSkipped()) return;
        // This state belongs to the process and not to the bridge object, so it is cleared both
        // before and after each test.
        AppLinks::ResetProcessState();
        Lumek::HostClass::SetCallHandler(
            [this](const std::string&, const std::string& method, const std::optional<std::string>& argument) {
                calls.push_back({method, argument});
            });
        auto exporterObject = Lumek::SceneObject::Create("AvatarExport");
        exporter = &exporterObject->AddComponent<AvatarExport>();
        auto bridgeObject = Lumek::SceneObject::Create("AppLinks");
        bridge = &bridgeObject->AddComponent<AppLinks>();
        bridge->avatarExport = exporterObject;
    }
    void TearDown() override {
        // The handler captures this fixture and must be gone before the fixture is. Removing it
        // ahead of the base TearDown also keeps calls made while the player shuts down out of the
        // record.
        Lumek::HostClass::SetCallHandler(nullptr);
        AppLinks::ResetProcessState();
        ExportFixture::TearDown();
    }

    // The request is taken by value, so setting the host class does not change the caller's copy.
    void ExportAvatar(ExportConfig config) {
        config.reflection = "com.example.Host";
        bridge->ExportAvatar(Lumek::Json::ToJson(config));
        player->Frame(1.0f / 60.0f);
    }
    std::vector<std::string> Methods() const {
        std::vector<std::string> methods;
        for (const HostCall& call : calls) methods.push_back(call.method);
        return methods;
    }

    // Both pointers are borrowed: the components belong to their scene objects and are not valid
    // after the player is gone.
    AvatarExport* exporter = nullptr;
    AppLinks* bridge = nullptr;
    std::vector<HostCall> calls;
};

TEST_F(ExportBridgeTest, FinishedRunIsAnsweredWithTheResultDocument) {
    ExportAvatar(*Request(40, {{"wave", "wave_", 8, 8}}));
    ASSERT_EQ(Methods(), std::vector<std::string>{"onAvatarExported"});
    // The whole document is compared, so field names and their order count as well. The frame
    // count is 1000 ms / 40 ms = 25.
    EXPECT_EQ(*calls[0].argument, "{\"exportPath\":\"" + frames->Path().string() +
                                      "\",\"properties\":[{\"fileName\":\"wave_\",\"frames\":25}]}");
    EXPECT_EQ(frames->FileNames().size(), 25u);
}

TEST_F(ExportBridgeTest, FailedStartIsAnsweredWithTheErrorTextThenAnEmptyResult) {
    // Two entries that can be built come first, so the failure strikes a start that is already
    // partly done.
    ExportAvatar(*Request(40, {{"wave", "a_", 8, 8}, {"idle", "b_", 8, 8}, {"no_such_animation", "c_", 8, 8}}));
    ASSERT_EQ(Methods(), (std::vector<std::string>{"onErrorMessage", "onAvatarExported"}));
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(calls[0].argument->rfind("ExportAvatar: ", 0), 0u) << *calls[0].argument;
    EXPECT_NE(calls[0].argument->find("no_such_animation"), std::string::npos) << *calls[0].argument;
    EXPECT_EQ(*calls[1].argument, Lumek::Json::ToJson(ExportResult()));

    calls.clear();
    // A failed start must leave the exporter free, so this request is answered normally.
    ExportAvatar(*Request(40, {{"wave", "next_", 8, 8}}));
    EXPECT_EQ(Methods(), std::vector<std::string>{"onAvatarExported"});
}

// A run that fails after it started answers the same way.
TEST_F(ExportBridgeTest, FailedRunIsAnsweredWithTheErrorTextThenAnEmptyResult) {
    auto config = Request(40, {{"wave", "a_", 8, 8}});
    config->exportPath = frames->File("no-such-folder");
    ExportAvatar(*config);
    ASSERT_EQ(Methods(), (std::vector<std::string>{"onErrorMessage", "onAvatarExported"}));
    // The error names the first frame file; numbering starts at 1 and is padded to three digits.
    EXPECT_EQ(calls[0].argument->rfind("ExportAvatar: Cannot create " + *config->exportPath + "/a_001.png", 0), 0u)
        << *calls[0].argument;
    EXPECT_EQ(*calls[1].argument, Lumek::Json::ToJson(ExportResult()));
}

TEST_F(ExportBridgeTest, RequestDuringARunGetsNoAnswer) {
    auto first = *Request(40, {{"wave", "first_", 8, 8}});
    first.reflection = "com.example.Host";
    // Sent without stepping a frame, so this run is still pending when the second request arrives.
    bridge->ExportAvatar(Lumek::Json::ToJson(first));
    ExportAvatar(*Request(40, {{"idle", "second_", 8, 8}}));
    ASSERT_EQ(Methods(), std::vector<std::string>{"onAvatarExported"});
    EXPECT_NE(calls[0].argument->find("first_"), std::string::npos);
    // The idle entry would have added files of its own; 25 is the first request's count alone.
    EXPECT_EQ(frames->FileNames().size(), 25u);
}

}  // namespace
}  // namespace LumekAvatar::Testing
