// Commands that arrive while other work is under way: a pause between an
// export request and its run, a second request during a run, and commands
// between the steps of the initiation. Each ends as the module's rules say
// and the next command is served.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "avatar/Avatar.h"
#include "engine/core/Time.h"
#include "engine/platform/Files.h"
#include "engine/scene/SceneObject.h"
#include "hardening/ArchiveReferences.h"
#include "hardening/SessionTest.h"
#include "preview/AvatarPreview.h"

namespace LumekAvatar::Testing {
namespace {

namespace fs = std::filesystem;
using Frames = std::map<std::string, std::vector<std::uint8_t>>;

Frames ReadFrames(const Session& session) {
    Frames frames;
    for (const std::string& name : session.FrameFiles())
        frames[name] = Lumek::Files::ReadAllBytes((session.FrameDir() / name).string());
    return frames;
}

void RemoveFrames(const Session& session) {
    for (const std::string& name : session.FrameFiles()) fs::remove(session.FrameDir() / name);
}

const std::vector<ExportEntry> Wave = {{"wave", "a_", 24, 24}};

struct MidExportPause {
    const char* name;
    std::function<void(Session&)> pause;
    std::function<void(Session&)> resume;
    bool renders;  // whether the run renders its frames all the same
};

std::ostream& operator<<(std::ostream& out, const MidExportPause& c) { return out << c.name; }

const MidExportPause Pauses[] = {
    // Time stops, but the run waits for the end of the frame, not for time.
    {"PauseCommand", [](Session& s) { s.Command("Pause"); }, [](Session& s) { s.Command("Resume"); }, true},
    // The application goes to the background: the run renders nothing.
    {"ApplicationPause", [](Session& s) { s.Host().SetApplicationPaused(true); },
     [](Session& s) { s.Host().SetApplicationPaused(false); }, false},
};

class MidExportPauseTest : public SessionTest, public ::testing::WithParamInterface<MidExportPause> {};

TEST_P(MidExportPauseTest, EndsTheRunAsTheRulesSayAndTheNextExportWorks) {
    const MidExportPause& c = GetParam();
    session->Command("ExportAvatar", session->ExportDocument(Wave).dump());
    ASSERT_TRUE(session->FramesUntil("onAvatarExported"));
    const Frames unpaused = ReadFrames(*session);
    ASSERT_EQ(unpaused.size(), 5u);
    const std::string complete = *session->Calls().back().argument;
    RemoveFrames(*session);

    session->ClearCalls();
    session->Command("ExportAvatar", session->ExportDocument(Wave).dump());
    c.pause(*session);
    session->Frames(1);
    ASSERT_EQ(session->Methods(), std::vector<std::string>{"onAvatarExported"});
    if (c.renders) {
        EXPECT_EQ(session->Calls()[0].argument, complete);
        EXPECT_EQ(ReadFrames(*session), unpaused) << "the same pictures as without the pause";
    } else {
        EXPECT_EQ(session->Calls()[0].argument,
                  R"({"exportPath":")" + session->FrameDir().string() + R"(","properties":[]})");
        EXPECT_TRUE(session->FrameFiles().empty());
    }
    session->Frames(1);
    EXPECT_EQ(session->ExportScenesLeft(), 0);

    c.resume(*session);
    RemoveFrames(*session);
    session->ClearCalls();
    session->Command("ExportAvatar", session->ExportDocument(Wave).dump());
    ASSERT_TRUE(session->FramesUntil("onAvatarExported"));
    EXPECT_EQ(session->Calls()[0].argument, complete);
    EXPECT_EQ(ReadFrames(*session), unpaused);
    EXPECT_EQ(Lumek::Time::timeScale(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Faults, MidExportPauseTest, ::testing::ValuesIn(Pauses),
                         [](const auto& info) { return std::string(info.param.name); });

using SecondExportTest = SessionTest;

// A request while a run is under way is dropped without an answer, whether
// it could start or not; the next one after the answer is taken.
TEST_F(SecondExportTest, IsDroppedWithoutAnAnswerAndTheNextRequestIsTaken) {
    session->Command("ExportAvatar", session->ExportDocument({{"wave", "first_", 16, 16}}).dump());
    session->Command("ExportAvatar", session->ExportDocument({{"idle", "second_", 16, 16}}).dump());
    session->Command("ExportAvatar", session->ExportDocument({{"missing_dance", "third_", 16, 16}}).dump());
    session->Frames(3);
    ASSERT_EQ(session->Methods(), std::vector<std::string>{"onAvatarExported"});
    EXPECT_NE(session->Calls()[0].argument->find("\"fileName\":\"first_\""), std::string::npos);
    for (const std::string& name : session->FrameFiles()) EXPECT_TRUE(name.starts_with("first_")) << name;

    session->ClearCalls();
    session->Command("ExportAvatar", session->ExportDocument({{"idle", "fourth_", 16, 16}}).dump());
    ASSERT_TRUE(session->FramesUntil("onAvatarExported"));
    EXPECT_EQ(session->Methods(), std::vector<std::string>{"onAvatarExported"});
    EXPECT_NE(session->Calls()[0].argument->find("\"fileName\":\"fourth_\""), std::string::npos);
    EXPECT_EQ(session->FrameFiles().size(), 5u + 10u);
}

// Commands sent between the steps of the initiation: before frame 0 is in
// the frame of Initiate, before its first step has made the avatar; frames 1
// to 6 fall in its 0.1 s wait.
struct Timed {
    int frame;
    std::string method;
    std::string argument;  // "@export", "@initiate": the session's documents
};

struct Interleaving {
    const char* name;
    std::vector<Timed> commands;
    std::vector<std::string> answers;  // every host call, in order
    std::vector<std::string> worn;
    std::string animation;
    int initiatedFrom = 0;  // no onInitiated before this frame
    // References kept beyond the worn state: setting the animation that
    // plays keeps the one its load took.
    ReferenceCounts kept = {};
};

std::ostream& operator<<(std::ostream& out, const Interleaving& c) { return out << c.name; }

const std::vector<std::string> Configured = {"hair_short", "shirt_tee", "glasses_round"};

const Interleaving Interleavings[] = {
    {"AccessoryBeforeTheAvatarIsMade", {{0, "SetAvatarAccessory", "hair_bun"}}, {"onErrorMessage", "onInitiated"},
     Configured, "idle"},
    {"UnsetBeforeTheAvatarIsMade", {{0, "UnsetAvatarAccessory", "hair_short"}}, {"onErrorMessage", "onInitiated"},
     Configured, "idle"},
    {"SkinBeforeTheAvatarIsMade", {{0, "SetSkinColor", "5"}}, {"onErrorMessage", "onInitiated"}, Configured, "idle"},
    {"ExportInTheFrameOfInitiate", {{0, "ExportAvatar", "@export"}}, {"onAvatarExported", "onInitiated"}, Configured,
     "idle"},
    {"AccessoryDuringTheWait", {{2, "SetAvatarAccessory", "hair_bun"}}, {"onSetAvatarAccessory", "onInitiated"},
     {"hair_bun", "shirt_tee", "glasses_round"}, "idle"},
    {"AnimationDuringTheWait", {{2, "SetAvatarAnimation", "jump"}}, {"onSetAvatarAnimation", "onInitiated"},
     Configured, "jump"},
    {"FaceDuringTheWait", {{3, "SetFaceTexture", "@wink"}}, {"onSetFaceTexture", "onInitiated"}, Configured, "idle"},
    {"ExportDuringTheWait", {{2, "ExportAvatar", "@export"}}, {"onAvatarExported", "onInitiated"}, Configured, "idle"},
    // The second takes the accessories off and puts them on again: each new
    // key takes the slot freed last, so the order turns round.
    {"SecondInitiateDuringTheWait", {{2, "Initiate", "@initiate"}}, {"onInitiated", "onInitiated"},
     {"glasses_round", "shirt_tee", "hair_short"}, "idle", 0, {{"idle.assetbundle", 1}}},
    {"DisableRenderingDuringTheWait", {{2, "DisableRendering", ""}}, {"onInitiated"}, Configured, "idle"},
    {"PauseDuringTheWait", {{2, "Pause", ""}, {40, "Resume", ""}}, {"onInitiated"}, Configured, "idle", 40},
};

class InterleavingTest : public SessionTest, public ::testing::WithParamInterface<Interleaving> {
protected:
    std::string ArgumentOf(const Timed& command) const {
        if (command.argument == "@export") return session->ExportDocument({{"wave", "between_", 16, 16}}).dump();
        if (command.argument == "@initiate") return session->InitiateDocument().dump();
        if (command.argument == "@wink") return session->Resource("faces/wink.jpg");
        return command.argument;
    }
    AvatarPreview& Stage() {
        return *session->Player().GetScene().Find("AvatarPreview")->GetComponent<AvatarPreview>();
    }
};

TEST_P(InterleavingTest, EachCommandIsAnsweredAsTheAvatarStandsThen) {
    const Interleaving& c = GetParam();
    session->Command("Initiate", session->InitiateDocument().dump());
    int firstInitiated = -1;
    for (int frame = 0; frame < 60; ++frame) {
        for (const Timed& command : c.commands)
            if (command.frame == frame) session->Command(command.method, ArgumentOf(command));
        session->Frames(1);
        if (firstInitiated < 0 && session->Count("onInitiated") > 0) firstInitiated = frame;
    }
    EXPECT_EQ(session->Methods(), c.answers);
    EXPECT_GE(firstInitiated, c.initiatedFrom);

    // One preview container with one skeleton, composed as the commands left it.
    int containers = 0;
    for (const auto& root : session->Player().GetScene().Roots()) containers += root->Name() == "Preview Avatar";
    EXPECT_EQ(containers, 1);
    ASSERT_NE(session->PreviewAvatar(), nullptr);
    EXPECT_EQ(session->PreviewAvatar()->CurrentAccessoryIds(), c.worn);
    EXPECT_EQ(session->CurrentAnimation(), c.animation);
    EXPECT_TRUE(Stage().mainCamera->enabled && Stage().screenCamera->enabled) << "the initiation shows the preview";
    EXPECT_EQ(HeldReferences(session->ResourceDir()), NeededReferences(c.worn, c.animation) + c.kept);

    session->ClearCalls();
    session->Command("SetAvatarAnimation", "wave");
    EXPECT_EQ(session->Methods(), std::vector<std::string>{"onSetAvatarAnimation"});
}

INSTANTIATE_TEST_SUITE_P(Faults, InterleavingTest, ::testing::ValuesIn(Interleavings),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace LumekAvatar::Testing
