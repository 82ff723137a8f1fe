/*
 * Sends scripts to the run command on standard input and checks its callbacks, log and exit
 * status. Callbacks appear on standard output as one JSON object per line, addressed to the class
 * named by Initiate's reflection value, while failures go to standard error. Directives starting
 * with @ run frames or wait for a callback, and a wait that times out makes the status 1. The
 * sample resources are written once and shared by the tests that initiate.
 */
#include <gtest/gtest.h>

#include "e2e/CliRunner.h"

namespace LumekAvatar::Testing {
namespace {

class RunCommandTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sample = new TempDir();
        ASSERT_EQ(RunCli("sample '" + (*sample / "res") + "'").status, 0);
    }
    static void TearDownTestSuite() { delete sample; }

    // Returns exactly one script line with its line break, so calls can be joined with other lines
    // and the line numbers in the expected messages stay easy to count.
    static std::string Initiate(const std::string& reflection) {
        const std::string res = *sample / "res";
        return "Initiate {\"path\":\"" + res + "\",\"reflection\":\"" + reflection + "\",\"face\":\"" + res +
               "/faces/smile.png\",\"animation\":\"idle\",\"defaultAccessories\":[\"hair_short\",\"shirt_tee\"]," +
               "\"currentAccessories\":[\"glasses_round\"],\"skin\":\"3\"}\n";
    }
    static TempDir* sample;
};

TempDir* RunCommandTest::sample = nullptr;

TEST_F(RunCommandTest, NothingIsAnsweredBeforeAHostClassIsBound) {
    // No Initiate comes first, so there is no class to address. Even the colour 99, which a bound
    // class would hear about through onErrorMessage, must leave standard output empty.
    const auto result = RunCli("run", "SetSkinColor 3\nSetSkinColor 99\nSetAvatarAccessory hair_bun\n@frames 3\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    // The failures still reach the log.
    EXPECT_NE(result.err.find("NullReferenceException"), std::string::npos) << result.err;
}

TEST_F(RunCommandTest, TheBoundClassHearsTheCallbacksByName) {
    // The wait holds the following commands back until the initiation is done. Without it they
    // could run against an avatar that is not there yet.
    const auto result = RunCli("run", Initiate("com.example.Host") +
                                          "@wait onInitiated 5\n"
                                          "SetAvatarAccessory hair_bun\n"
                                          "SetSkinColor 99\n"
                                          "SetAvatarAnimation wave\n");
    // A refused command does not fail the run: the colour 99 is answered with onErrorMessage and
    // the status stays 0.
    EXPECT_EQ(result.status, 0) << result.err;
    // Defaults are worn only once a change frees their type, so hair_bun joins glasses_round alone.
    EXPECT_EQ(result.out,
              "{\"class\":\"com.example.Host\",\"method\":\"onInitiated\"}\n"
              "{\"class\":\"com.example.Host\",\"method\":\"onSetAvatarAccessory\","
              "\"arg\":\"{\\\"array\\\":[\\\"glasses_round\\\",\\\"hair_bun\\\"]}\"}\n"
              "{\"class\":\"com.example.Host\",\"method\":\"onErrorMessage\",\"arg\":\"SetSkinColor: 99\\n"
              "The skin palette id 99 is outside the palette (0 to 20).\"}\n"
              "{\"class\":\"com.example.Host\",\"method\":\"onSetAvatarAnimation\"}\n");
}

TEST_F(RunCommandTest, MalformedLinesAreReportedAndTheScriptGoesOn) {
    const auto result = RunCli("run", "@frames many\n@dance\n1nvalid command\n@wait\n" + Initiate("H") +
                                          "@wait onInitiated 5\n@wait onSetFaceTexture 0.1\n");
    EXPECT_EQ(result.status, 1);  // the last wait timed out
    EXPECT_NE(result.out.find("onInitiated"), std::string::npos);
    for (const char* expected : {"line 1: @frames needs", "line 2: unknown directive @dance",
                                 "line 3: a command name", "line 4: @wait needs", "line 7: no onSetFaceTexture"})
        EXPECT_NE(result.err.find(expected), std::string::npos) << expected << "\n" << result.err;
}

TEST_F(RunCommandTest, EachWaitTakesOneCallbackOfItsName) {
    const auto result = RunCli("run", Initiate("H") + Initiate("H") +
                                          "@wait onInitiated 5\n@wait onInitiated 5\n@wait onInitiated 0.5\n");
    std::size_t answers = 0;
    // Each search starts one character behind the last match, so every occurrence of the name is
    // counted once.
    for (auto at = result.out.find("onInitiated"); at != std::string::npos; at = result.out.find("onInitiated", at + 1))
        ++answers;
    EXPECT_EQ(answers, 2u) << result.out;
    // Two answers for the first two waits, none left for the third.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err.find("line 4:"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("line 5: no onInitiated"), std::string::npos) << result.err;
}

TEST_F(RunCommandTest, UnloadEndsTheSession) {
    const auto result = RunCli("run", Initiate("H") + "UnloadUnity\n@wait onInitiated 5\n");
    // A wait that runs out would give status 1, so 0 shows that the one after UnloadUnity is not
    // carried out. The empty output shows that the unload also comes before the initiation is
    // answered.
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
}

}  // namespace
}  // namespace LumekAvatar::Testing
