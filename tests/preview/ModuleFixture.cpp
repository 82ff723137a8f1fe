/*
 * Lets a test drive the preview module through a ModuleHost and read back what it answered, logged
 * and drew. The content is written once into a temporary folder, and SetUp points the built-in
 * resources there before it makes the host, whose callbacks then collect in `calls`. Commands go
 * straight to the host, while time passes only in the frame helpers, so a test sends commands,
 * steps frames and then looks at `calls`, `log` or the screen.
 */
#include "ModuleFixture.h"

#include <algorithm>
#include <filesystem>
#include <random>

#include "bridge/AppLinks.h"
#include "content/SampleContent.h"
#include "engine/assets/BuiltinResources.h"
#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/gl/GlError.h"

namespace LumekAvatar::Testing {
namespace {

// A folder of this process's own: test runners start many test programs at
// once. It goes when the program ends.
struct ContentFolder {
    std::filesystem::path root = std::filesystem::path(::testing::TempDir()) /
                                 ("lumek-preview-" + std::to_string(std::random_device{}()));
    ~ContentFolder() {
        // The error code overload keeps a failed removal from throwing out of a destructor, which
        // would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

const std::filesystem::path& ContentRoot() {
    // Made on the first call and kept until exit, so the random name is drawn once and later calls
    // give the same path.
    static const ContentFolder folder;
    return folder.root;
}

}  // namespace

void ModuleTest::SetUpTestSuite() {
    // googletest calls this for each suite built on the fixture; the flag, set only after both
    // writes succeeded, keeps later suites from writing again.
    static bool written = false;
    if (written) return;
    Lumek::Content::WriteFileSet(ContentRoot() / "builtin", Lumek::Content::BuiltinFiles());
    Lumek::Content::WriteFileSet(ContentRoot() / "sample", Lumek::Content::SampleResourceFiles());
    written = true;
}

std::string ModuleTest::SampleDir() { return (ContentRoot() / "sample").string(); }

nlohmann::json ModuleTest::SampleDocument() {
    return {{"path", SampleDir()},
            {"reflection", "com.example.AvatarHost"},
            {"face", SampleDir() + "/faces/smile.png"},
            {"animation", "idle"},
            {"skin", "3"},
            {"defaultAccessories", {"hair_short", "shirt_tee"}},
            {"currentAccessories", {"hair_short", "shirt_tee", "glasses_round"}}};
}

void ModuleTest::SetUp() {
    Lumek::BuiltinResources::SetDirectory((ContentRoot() / "builtin").string());
    AppLinks::ResetProcessState();
    log = std::make_shared<Lumek::CaptureLogSink>();
    // Added before the host exists, so that entries from its construction are recorded too.
    Lumek::Log::AddSink(log);
    host = std::make_unique<ModuleHost>(ModuleHostOptions{1000, 1000});
    try {
        Lumek::RenderSystem::Of(host->GetPlayer()).Device();
    } catch (const Lumek::Gl::GlNoDisplayError& failure) {
        GTEST_SKIP() << failure.what();
    }
    host->SetCallback([this](const std::string&, const std::string& method, const std::optional<std::string>& arg) {
        calls.emplace_back(method, arg);
    });
}

void ModuleTest::TearDown() {
    // The host goes first: its callback writes into `calls`, and the sink still hears what it logs
    // while closing.
    host.reset();
    Lumek::Log::RemoveSink(log);
    Lumek::BuiltinResources::SetDirectory("");
}

void ModuleTest::Command(const std::string& method, const std::string& argument) { host->Command(method, argument); }

bool ModuleTest::FramesUntil(const std::string& method, int count, int maxFrames) {
    // `count` is a total since SetUp, so no frame runs if it is already reached.
    for (int frame = 0; frame < maxFrames && Calls(method) < count; ++frame) host->Frame(1.0f / 60.0f);
    return Calls(method) >= count;
}

void ModuleTest::Frames(int count) {
    for (int frame = 0; frame < count; ++frame) host->Frame(1.0f / 60.0f);
}

int ModuleTest::Calls(const std::string& method) const {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const auto& c) { return c.first == method; }));
}

Lumek::Image ModuleTest::Screen() const { return Lumek::Screen::CaptureScreen(); }

AvatarPreview& ModuleTest::Preview() const {
    auto* object = host->GetPlayer().GetScene().Find("AvatarPreview");
    EXPECT_NE(object, nullptr);
    return *object->GetComponent<AvatarPreview>();
}

}  // namespace LumekAvatar::Testing
