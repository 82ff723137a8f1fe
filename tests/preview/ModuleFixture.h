#pragma once
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/ModuleHost.h"
#include "engine/core/LogSink.h"
#include "engine/image/Image.h"
#include "preview/AvatarPreview.h"

namespace LumekAvatar::Testing {

// The module's scene in a host with a 1000x1000 screen, the sample resource
// directory and the built-in skeleton written once per test program, and
// every host call and log entry recorded. Tests skip without an EGL display.
class ModuleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    static std::string SampleDir();
    // An Initiate document for the sample content: skin 3, the short hair and
    // the tee (also the defaults) and round glasses, the smiling face and the
    // idle animation.
    static nlohmann::json SampleDocument();

    void Command(const std::string& method, const std::string& argument = "");
    void Initiate(const nlohmann::json& document) { Command("Initiate", document.dump()); }
    // Steps frames of 1/60 s until `method` has been called `count` times in
    // all, at most `maxFrames`; whether it was.
    bool FramesUntil(const std::string& method, int count = 1, int maxFrames = 120);
    void Frames(int count);
    int Calls(const std::string& method) const;
    Lumek::Image Screen() const;

    AvatarPreview& Preview() const;

    std::unique_ptr<ModuleHost> host;
    std::vector<std::pair<std::string, std::optional<std::string>>> calls;
    std::shared_ptr<Lumek::CaptureLogSink> log;
};

}  // namespace LumekAvatar::Testing
