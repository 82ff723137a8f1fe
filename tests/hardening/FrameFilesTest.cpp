// Frame files that cannot be written: each run fails with the error text and
// an empty result, leaves no file that looks complete without being so, and
// the exporter takes the next request. Each case runs in a child process of
// its own, which may give up root or limit the size of the files it writes.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Model/Export/ExportResult.h"
#include "engine/image/ImageDecoder.h"
#include "engine/json/JsonRecord.h"
#include "engine/platform/Files.h"
#include "hardening/ChildProcess.h"
#include "hardening/Session.h"

namespace LumekAvatar::Testing {
namespace {

namespace fs = std::filesystem;

// Small frames (about 140 bytes as PNG) and larger ones (about 2 kB).
const std::vector<ExportEntry> Entries = {{"wave", "a_", 8, 8}, {"wave", "b_", 96, 96}};
constexpr rlim_t FileSizeLimit = 1024;

std::vector<std::string> AllFrames() {
    std::vector<std::string> names;
    for (const char* prefix : {"a_", "b_"})
        for (int frame = 1; frame <= 5; ++frame)
            names.push_back(prefix + std::string("00") + std::to_string(frame) + ".png");
    return names;
}

void SetFileSizeLimit(rlim_t limit) {
    const rlimit value{limit, RLIM_INFINITY};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &value), 0);
}

struct UnwritableFrames {
    const char* name;
    std::function<void()> prepareProcess;       // before the session is made
    std::function<void(Session&)> makeUnwritable;
    std::function<void(Session&)> mend;
    std::string error;     // the error text after "ExportAvatar: " and before the frame's name
    std::string reason;    // the system's reason, at the end of the error text
    std::string unwritable;  // no frame whose name begins with this can have been written
};

std::ostream& operator<<(std::ostream& out, const UnwritableFrames& c) { return out << c.name; }

const UnwritableFrames Cases[] = {
    {"ReadOnlyFolder", [] { GiveUpRoot(); },
     [](Session& s) { fs::permissions(s.FrameDir(), fs::perms(0555)); },
     [](Session& s) { fs::permissions(s.FrameDir(), fs::perms(0755)); }, "Cannot create ", "Permission denied", ""},
    // A full disk: writes beyond the limit fail with EFBIG (the signal that
    // would end the process is ignored, so the write fails instead).
    {"FileSizeLimit", [] { std::signal(SIGXFSZ, SIG_IGN); },
     [](Session&) { SetFileSizeLimit(FileSizeLimit); }, [](Session&) { SetFileSizeLimit(RLIM_INFINITY); },
     "Cannot write ", "File too large", "b_"},
    // A folder where the third frame of b_ goes: the rename over it fails.
    {"FolderInTheWay", [] {},
     [](Session& s) { fs::create_directory(s.FrameDir() / "b_003.png"); },
     [](Session& s) { fs::remove(s.FrameDir() / "b_003.png"); }, "Cannot replace ", "Is a directory", "b_003"},
};

// Every file left in the frame folder is a whole frame of its entry's size,
// and none of those that could not be written is there.
void ExpectOnlyCompleteFrames(const Session& session, const std::optional<std::string>& unwritable) {
    for (const auto& entry : fs::directory_iterator(session.FrameDir())) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory()) continue;
        EXPECT_FALSE(unwritable && name.starts_with(*unwritable)) << name << " could not have been written";
        EXPECT_EQ(name.find(".part"), std::string::npos) << "temporary file left: " << name;
        const int size = name.starts_with("a_") ? 8 : 96;
        try {
            const Lumek::Image frame = Lumek::DecodeImage(Lumek::Files::ReadAllBytes(entry.path().string()));
            EXPECT_EQ(frame.width, size) << name;
            EXPECT_EQ(frame.height, size) << name;
        } catch (const std::exception& failure) {
            ADD_FAILURE() << name << " is no whole frame: " << failure.what();
        }
    }
}

void RunUnwritableExport(const UnwritableFrames& c) {
    c.prepareProcess();
    if (::testing::Test::HasFatalFailure()) return;
    Session session;
    ASSERT_FALSE(session.NoDisplay());
    c.makeUnwritable(session);
    session.Command("ExportAvatar", session.ExportDocument(Entries).dump());
    ASSERT_TRUE(session.FramesUntil("onAvatarExported"));

    ASSERT_EQ(session.Methods(), (std::vector<std::string>{"onErrorMessage", "onAvatarExported"}));
    const std::string error = *session.Calls()[0].argument;
    EXPECT_TRUE(error.starts_with("ExportAvatar: " + c.error + session.FrameDir().string() + "/")) << error;
    EXPECT_TRUE(error.ends_with(": " + c.reason)) << error;
    EXPECT_EQ(session.Calls()[1].argument, Lumek::Json::ToJson(Model::Export::ExportResult()));
    ExpectOnlyCompleteFrames(session, c.unwritable);
    session.Frames(1);
    EXPECT_EQ(session.ExportScenesLeft(), 0);

    // Mended, the same request writes every frame.
    c.mend(session);
    session.ClearCalls();
    session.Command("ExportAvatar", session.ExportDocument(Entries).dump());
    ASSERT_TRUE(session.FramesUntil("onAvatarExported"));
    EXPECT_EQ(session.Methods(), std::vector<std::string>{"onAvatarExported"});
    EXPECT_EQ(session.FrameFiles(), AllFrames());
    ExpectOnlyCompleteFrames(session, std::nullopt);
}

class UnwritableFrameTest : public ::testing::TestWithParam<UnwritableFrames> {};

TEST_P(UnwritableFrameTest, FailsTheRunLeavesNoPartialFrameAndTheNextRequestWorks) {
    {
        Session probe;
        if (const auto reason = probe.NoDisplay()) GTEST_SKIP() << *reason;
    }
    ExpectPassesInChild([] { RunUnwritableExport(GetParam()); });
}

INSTANTIATE_TEST_SUITE_P(Faults, UnwritableFrameTest, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The system reads a path up to a NUL: every frame of "a\0b_" would land in
// one file named "a".
TEST(FrameFileNameTest, ANulInTheFileNameFailsTheRunAndWritesNothing) {
    Session session;
    session.Command("ExportAvatar", session.ExportDocument({{"wave", std::string("a\0b_", 4), 8, 8}}).dump());
    ASSERT_TRUE(session.FramesUntil("onAvatarExported"));
    ASSERT_EQ(session.Methods(), (std::vector<std::string>{"onErrorMessage", "onAvatarExported"}));
    const std::string error = *session.Calls()[0].argument;
    EXPECT_TRUE(error.starts_with("ExportAvatar: Cannot write " + session.FrameDir().string() + "/a\\0b_001.png"))
        << error;
    EXPECT_EQ(session.Calls()[1].argument, Lumek::Json::ToJson(Model::Export::ExportResult()));
    EXPECT_TRUE(fs::is_empty(session.FrameDir()));
}

}  // namespace
}  // namespace LumekAvatar::Testing
