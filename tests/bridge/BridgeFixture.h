#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/ModuleHost.h"
#include "engine/core/LogSink.h"

namespace LumekAvatar::Testing {

// One host call as the host application received it.
struct HostCall {
    std::string className;
    std::string method;
    std::optional<std::string> argument;
    bool operator==(const HostCall&) const = default;
};
std::ostream& operator<<(std::ostream& out, const HostCall& call);

// A module host on the sample content, recording the host calls and the log.
// Each test starts a fresh process state: no bound class, no resource
// settings.
class BridgeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // An Initiate document for the sample content; `extra` adds members.
    static std::string InitiateDocument(const std::string& reflection, const std::string& extra = "");
    // Initiate, then step frames until onInitiated (or give up after 2 s).
    void InitiateAndWait(const std::string& reflection = "Host");
    void Frames(int count);
    std::vector<std::string> Methods() const;
    bool LogHas(Lumek::LogType type, const std::string& fragment) const;
    std::string Resource(const std::string& name) const { return (*sampleDir / name).string(); }

    static std::filesystem::path* sampleDir;
    std::unique_ptr<ModuleHost> host;
    std::vector<HostCall> calls;
    std::shared_ptr<Lumek::CaptureLogSink> log = std::make_shared<Lumek::CaptureLogSink>();
};

}  // namespace LumekAvatar::Testing
