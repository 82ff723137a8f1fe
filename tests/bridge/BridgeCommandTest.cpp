/*
 * Drives the bridge through text commands and checks the calls it sends back to the host. Command
 * passes a name and an argument, Frames lets waiting work go on, and calls collects the class,
 * method and argument of the answers. Answers go to the host class bound by Initiate or
 * ExportAvatar; without a binding they reach nobody. A failure may show up as an onErrorMessage
 * call, as an exception report in the log or as both, and several tests pin down which.
 */
#include <gtest/gtest.h>

#include "Model/Export/ExportResult.h"
#include "bridge/AppLinks.h"
#include "bridge/BridgeFixture.h"
#include "engine/core/Log.h"
#include "engine/json/JsonRecord.h"
#include "engine/scene/SceneObject.h"
#include "loader/ResourceLoader.h"

namespace LumekAvatar::Testing {
namespace {

using Lumek::LogType;

TEST_F(BridgeTest, CommandsBeforeAnyBindingAnswerNobodyButReachTheLog) {
    host->Command("SetSkinColor", "3");
    host->Command("SetAvatarAccessory", "hair_bun");
    host->Command("SetFaceTexture", "missing.png");
    Frames(2);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(LogHas(LogType::Exception, "NullReferenceException"));
}

TEST_F(BridgeTest, EachAvatarCommandAnswersSuccessOrItsErrorText) {
    InitiateAndWait();
    const std::string missingJson = Resource("nope.json");
    // A NUL ends the name of an existing file: the path names no file.
    const std::string nulFace = Resource("faces/wink.jpg") + std::string(1, '\0') + "x";
    // The extension is appended after the NUL. Cut at the NUL, the path would name the existing
    // hair_bun.json, so the lookup must use the full length. The expected text shows the NUL as a
    // backslash and a zero.
    const std::string nulAccessory = "hair_bun.json" + std::string(1, '\0');
    struct Case {
        const char* command;
        std::string argument;
        // An empty method means that no answer is expected, as for a skin set successfully; a null
        // argument means that the argument is not compared.
        HostCall expected;
    };
    // The commands run in order on one avatar, so rows depend on those before them: hair_bun goes
    // on first, and taking it off brings hair_short back, while shirt_tee stays in both lists.
    const Case cases[] = {
        {"SetSkinColor", "7", {}},
        {"SetSkinColor", "21", {"Host", "onErrorMessage", "SetSkinColor: 21\nThe skin palette id 21 is outside the palette (0 to 20)."}},
        {"SetSkinColor", "x", {"Host", "onErrorMessage", std::nullopt}},
        {"SetFaceTexture", Resource("faces/wink.jpg"), {"Host", "onSetFaceTexture", std::nullopt}},
        {"SetFaceTexture", "/no/face.png", {"Host", "onErrorMessage", "SetFaceTexture(/no/face.png): target file /no/face.png doesn't exist."}},
        {"SetFaceTexture", nulFace, {"Host", "onErrorMessage", "SetFaceTexture(" + nulFace + "): target file " + Resource("faces/wink.jpg") + "\\0x doesn't exist."}},
        {"SetAvatarAccessory", nulAccessory, {"Host", "onErrorMessage", "SetAvatarAccessory(" + nulAccessory + "): target file " + Resource("hair_bun.json") + "\\0.json doesn't exist."}},
        {"SetAvatarAccessory", "hair_bun", {"Host", "onSetAvatarAccessory", R"({"array":["hair_bun","shirt_tee"]})"}},
        {"SetAvatarAccessory", "nope", {"Host", "onErrorMessage", "SetAvatarAccessory(nope): target file " + missingJson + " doesn't exist."}},
        {"UnsetAvatarAccessory", "hair_bun", {"Host", "onSetAvatarAccessory", R"({"array":["hair_short","shirt_tee"]})"}},
        {"UnsetAvatarAccessory", "nope", {"Host", "onErrorMessage", "UnsetAvatarAccessory(nope): target file " + missingJson + " doesn't exist."}},
        {"SetAvatarAnimation", "wave", {"Host", "onSetAvatarAnimation", std::nullopt}},
        {"SetAvatarAnimation", "nope", {"Host", "onErrorMessage", "SetAvatarAnimation(nope): target file " + Resource("nope.assetbundle") + " doesn't exist."}},
    };
    for (const auto& c : cases) {
        calls.clear();
        host->Command(c.command, c.argument);
        if (c.expected.method.empty()) {
            EXPECT_TRUE(calls.empty()) << c.command << " " << c.argument;
            continue;
        }
        // Stops the test on a wrong count, because the next line reads calls[0].
        ASSERT_EQ(calls.size(), 1u) << c.command << " " << c.argument;
        EXPECT_EQ(calls[0].method, c.expected.method) << c.command << " " << c.argument;
        if (c.expected.argument) EXPECT_EQ(calls[0].argument, c.expected.argument) << c.command;
    }
    // The unparsable id fails with the number parser's message after the id and a line break.
    host->Command("SetSkinColor", "x");
    // With position 0, rfind can match only at the start, so this is a prefix test.
    EXPECT_EQ(calls.back().argument->rfind("SetSkinColor: x\n", 0), 0u);
}

TEST_F(BridgeTest, BindingRules) {
    // With nothing bound yet, ExportAvatar binds the class itself. Having no properties to export,
    // it answers with the path and an empty list.
    host->Command("ExportAvatar", R"({"reflection":"First","exportPath":")" + Resource("frames") + R"(","properties":[]})");
    Frames(2);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), (HostCall{"First", "onAvatarExported", R"({"exportPath":")" + Resource("frames") + R"(","properties":[]})"}));

    // ExportAvatar never replaces a bound class.
    host->Command("ExportAvatar", R"({"reflection":"Second","properties":[]})");
    Frames(2);
    EXPECT_EQ(calls.back().className, "First");

    // Initiate binds again; an empty reflection keeps the class.
    host->Command("Initiate", InitiateDocument("Third"));
    Frames(10);
    EXPECT_EQ(calls.back(), (HostCall{"Third", "onInitiated", std::nullopt}));
    host->Command("Initiate", InitiateDocument(""));
    Frames(10);
    EXPECT_EQ(calls.back(), (HostCall{"Third", "onInitiated", std::nullopt}));
    EXPECT_EQ(AppLinks::BoundHostClass()->ClassName(), "Third");
}

TEST_F(BridgeTest, ResourceSettings) {
    // An empty key sent with Initiate must leave decryptionKey without a value, not holding an
    // empty string.
    host->Command("Initiate", InitiateDocument("Host", R"(,"decryptionKey":"")"));
    EXPECT_EQ(ResourceLoader::ResourceDirectory, sampleDir->string());
    EXPECT_FALSE(ResourceLoader::decryptionKey.has_value());

    // ExportAvatar without path keeps the directory; an empty key keeps the key.
    ResourceLoader::decryptionKey = std::string("0123456789abcdef");
    host->Command("ExportAvatar", R"({"decryptionKey":"","properties":[]})");
    EXPECT_EQ(ResourceLoader::ResourceDirectory, sampleDir->string());
    EXPECT_EQ(ResourceLoader::decryptionKey.value_or(""), "0123456789abcdef");

    // Initiate without path clears the directory.
    host->Command("Initiate", R"({"reflection":"Host"})");
    EXPECT_FALSE(ResourceLoader::ResourceDirectory.has_value());
}

TEST_F(BridgeTest, AFailedExportStartAnswersTheErrorThenAnEmptyResult) {
    InitiateAndWait();
    calls.clear();
    // The first property is usable but the second names a missing animation, which fails the whole
    // export. No frame runs before the checks, so the error and the empty result must both be sent
    // within the command, in that order.
    host->Command("ExportAvatar", R"({"exportPath":")" + Resource("frames") +
                                      R"(","face":")" + Resource("faces/smile.png") + R"(","duration":40,"properties":[{"animation":"idle","width":64,"height":64,"fileName":"a"},{"animation":"nope","width":64,"height":64,"fileName":"b"}]})");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].method, "onErrorMessage");
    EXPECT_EQ(calls[0].argument->rfind("ExportAvatar: target file ", 0), 0u) << *calls[0].argument;
    EXPECT_EQ(calls[1], (HostCall{"Host", "onAvatarExported", Lumek::Json::ToJson(Model::Export::ExportResult())}));
    EXPECT_TRUE(LogHas(LogType::Exception, "nope.assetbundle"));
}

TEST_F(BridgeTest, UnusableDocumentsEndTheCommandWithoutAnAnswer) {
    InitiateAndWait();
    calls.clear();
    // The last document is valid JSON whose members have the wrong types, so it gets past the
    // parser and must be refused when the members are read.
    for (const char* document : {"", "not json", "[1]", R"({"width":"wide","duration":"long"})"}) {
        host->Command("Initiate", document);
        host->Command("ExportAvatar", document);
    }
    host->Command("NoSuchCommand", "x");
    // Ten frames are enough for a good Initiate to answer in the other tests, so silence here is
    // not just a short wait.
    Frames(10);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(LogHas(LogType::Exception, "NoSuchCommand"));
    // A valid command afterwards shows that the failed ones left the bridge and its binding
    // usable.
    host->Command("SetAvatarAnimation", "wave");
    EXPECT_EQ(Methods(), std::vector<std::string>{"onSetAvatarAnimation"});
}

TEST_F(BridgeTest, OnlyExceptionReportsPassTheFilterAfterCreation) {
    InitiateAndWait();
    host->Command("SetAvatarAccessory", "nope");
    // Ordinary lines must be dropped even for a command that fails, while the exception report of
    // that failure still comes through.
    EXPECT_FALSE(LogHas(LogType::Log, "Initiate:"));
    EXPECT_FALSE(LogHas(LogType::Log, "SetAvatarAccessory: nope"));
    EXPECT_TRUE(LogHas(LogType::Exception, "nope.json"));
}

TEST_F(BridgeTest, PauseHoldsTheInitiationWaitUntilResume) {
    host->Command("Initiate", InitiateDocument("Host"));
    host->Command("Pause");
    // Sixty frames are six times what the resumed initiation gets below, so the silence comes from
    // the pause.
    Frames(60);
    EXPECT_TRUE(calls.empty());
    host->Command("Resume");
    Frames(10);
    EXPECT_EQ(Methods(), std::vector<std::string>{"onInitiated"});
}

TEST_F(BridgeTest, ASecondBridgeAnnouncesStartUpToTheBoundClass) {
    InitiateAndWait();
    calls.clear();
    // The bound class belongs to AppLinks as a whole and not to one component, so the new bridge
    // can announce itself at once, with no Initiate of its own and no frame run.
    Lumek::SceneObject::Create("Second bridge")->AddComponent<AppLinks>();
    EXPECT_EQ(calls, (std::vector<HostCall>{{"Host", "onUnityStarted", std::nullopt}}));
}

TEST_F(BridgeTest, UnloadRequestsTheHostToUnload) {
    EXPECT_FALSE(host->UnloadRequested());
    host->Command("UnloadUnity");
    EXPECT_TRUE(host->UnloadRequested());
}

}  // namespace
}  // namespace LumekAvatar::Testing
