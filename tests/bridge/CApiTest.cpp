#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/AppLinks.h"
#include "bridge/BridgeFixture.h"
#include "lumek_avatar.h"

namespace LumekAvatar::Testing {
namespace {

struct Heard {
    std::vector<std::string> calls;
};

void Record(void* user, const char* className, const char* method, const char* argument) {
    static_cast<Heard*>(user)->calls.push_back(std::string(className) + "." + method + "(" +
                                               (argument ? argument : "<none>") + ")");
}

// The C API drives the same module: a host written in C hears the callbacks
// through its function pointer.
TEST_F(BridgeTest, TheCApiDrivesTheModule) {
    host.reset();  // one player at a time: the C API makes its own
    LumekPlayer* player = lumek_create(320, 480);
    ASSERT_NE(player, nullptr);
    Heard heard;
    lumek_set_callback(player, Record, &heard);
    lumek_send_command(player, "Initiate", InitiateDocument("com.example.CHost").c_str());
    for (int i = 0; i < 60 && heard.calls.empty(); ++i) lumek_frame(player, 1.0f / 60.0f);
    lumek_send_command(player, "SetAvatarAccessory", "hair_bun");
    lumek_send_command(player, "SetSkinColor", nullptr);  // no argument: nothing to do, no answer
    lumek_set_application_paused(player, 1);
    lumek_send_command(player, "UnloadUnity", nullptr);
    EXPECT_EQ(lumek_unload_requested(player), 1);
    lumek_destroy(player);
    EXPECT_EQ(heard.calls, (std::vector<std::string>{
                               "com.example.CHost.onInitiated(<none>)",
                               R"(com.example.CHost.onSetAvatarAccessory({"array":["hair_bun","shirt_tee"]}))"}));
    // Calls on an absent player are ignored.
    lumek_send_command(nullptr, "Pause", nullptr);
    lumek_frame(nullptr, 0.1f);
    EXPECT_EQ(lumek_unload_requested(nullptr), 0);
}

}  // namespace
}  // namespace LumekAvatar::Testing
