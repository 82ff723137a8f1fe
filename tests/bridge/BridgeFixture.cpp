/*
 * Prepares the shared ground of the bridge tests: sample content on disk, a fresh module host per
 * test, and recordings of what that host says. The content directory is made once per test suite
 * and shared through a static pointer, while the host, its calls and its log belong to one test.
 * Commands go in through the host, frames move it on, and its callback fills the list that the
 * waiting and query helpers read.
 */
#include "bridge/BridgeFixture.h"

#include <unistd.h>

#include <ostream>

#include "bridge/AppLinks.h"
#include "content/SampleContent.h"
#include "engine/core/Log.h"
#include "loader/ResourceLoader.h"

namespace LumekAvatar::Testing {

std::filesystem::path* BridgeTest::sampleDir = nullptr;

std::ostream& operator<<(std::ostream& out, const HostCall& call) {
    return out << call.className << "." << call.method << "(" << call.argument.value_or("<none>") << ")";
}

void BridgeTest::SetUpTestSuite() {
    // The process id keeps test processes running at the same time out of each other's directory.
    sampleDir = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                          ("lumek-bridge-" + std::to_string(::getpid())));
    Lumek::Content::WriteFileSet(*sampleDir, Lumek::Content::SampleResourceFiles());
}

void BridgeTest::TearDownTestSuite() {
    std::filesystem::remove_all(*sampleDir);
    delete sampleDir;
    sampleDir = nullptr;
}

void BridgeTest::SetUp() {
    // These settings are process-wide, so they are cleared before the new host exists; otherwise
    // one test's values would reach the next.
    AppLinks::ResetProcessState();
    ResourceLoader::ResourceDirectory = std::nullopt;
    ResourceLoader::decryptionKey = std::nullopt;
    Lumek::Log::AddSink(log);
    host = std::make_unique<ModuleHost>(ModuleHostOptions{360, 640});
    host->SetCallback([this](const std::string& c, const std::string& m, const std::optional<std::string>& a) {
        calls.push_back({c, m, a});
    });
}

void BridgeTest::TearDown() {
    // The host goes first, while the sink is still registered, so lines logged during its
    // destruction are still captured.
    host.reset();
    Lumek::Log::RemoveSink(log);
    Lumek::Log::SetFilter(Lumek::LogType::Log);
}

std::string BridgeTest::InitiateDocument(const std::string& reflection, const std::string& extra) {
    const std::string dir = sampleDir->string();
    // Nothing is escaped, and `extra` lands right before the closing brace, so it must bring its
    // own leading comma, as in ,"x":1.
    return "{\"path\":\"" + dir + "\",\"reflection\":\"" + reflection + "\",\"face\":\"" + dir +
           "/faces/smile.png\",\"animation\":\"idle\",\"defaultAccessories\":[\"hair_short\",\"shirt_tee\"]," +
           "\"currentAccessories\":[\"hair_short\",\"shirt_tee\"],\"skin\":\"3\"" + extra + "}";
}

void BridgeTest::InitiateAndWait(const std::string& reflection) {
    host->Command("Initiate", InitiateDocument(reflection));
    for (int i = 0; i < 120; ++i) {
        host->Frame();
        // Scans all recorded calls, so an onInitiated left from an earlier initiation ends the
        // wait after one frame; clear `calls` before waiting for a second one.
        for (const auto& call : calls)
            if (call.method == "onInitiated") return;
    }
    // FAIL returns from this helper only; the calling test runs on.
    FAIL() << "no onInitiated";
}

void BridgeTest::Frames(int count) {
    for (int i = 0; i < count; ++i) host->Frame();
}

std::vector<std::string> BridgeTest::Methods() const {
    std::vector<std::string> methods;
    for (const auto& call : calls) methods.push_back(call.method);
    return methods;
}

bool BridgeTest::LogHas(Lumek::LogType type, const std::string& fragment) const {
    return log->Contains(type, fragment);
}

}  // namespace LumekAvatar::Testing
