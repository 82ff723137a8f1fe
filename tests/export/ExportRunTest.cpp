#include "export/AvatarExport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Model/Export/ExportResult.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/json/JsonRecord.h"
#include "engine/scene/SceneObject.h"
#include "export/ExportFixture.h"

namespace LumekAvatar::Testing {
namespace {

namespace fs = std::filesystem;
using Model::Export::ExportConfig;
using Model::Export::ExportResult;

struct HostCall {
    std::string method;
    std::optional<std::string> argument;
};

// The exporter on its own object, answering the test instead of the bridge:
// each answer is recorded as the bridge would send it ("onAvatarExported"
// with the result document, "onErrorMessage" with the error text).
class ExportRunTest : public ExportFixture {
protected:
    void SetUp() override {
        ExportFixture::SetUp();
        if (IsSkipped()) return;
        exporter = &Lumek::SceneObject::Create("AvatarExport")->AddComponent<AvatarExport>();
    }

    // Sends the request; a failed start is passed on as the exporter throws it.
    void Send(std::shared_ptr<ExportConfig> config) {
        exporter->Export(
            std::move(config),
            [this](const ExportResult& result) {
                calls.push_back({"onAvatarExported", Lumek::Json::ToJson(result)});
                filesWhenAnswered = frames->FileNames();
            },
            [this](const std::string& text) { calls.push_back({"onErrorMessage", text}); });
    }
    // Sends the request and steps one engine frame, at whose end the run renders.
    void Export(std::shared_ptr<ExportConfig> config) {
        Send(std::move(config));
        player->Frame(1.0f / 60.0f);
    }

    std::vector<std::shared_ptr<ExportResult>> Results() const {
        std::vector<std::shared_ptr<ExportResult>> results;
        for (const HostCall& call : calls)
            if (call.method == "onAvatarExported") results.push_back(Lumek::Json::FromJson<ExportResult>(*call.argument));
        return results;
    }
    std::vector<std::string> Methods() const {
        std::vector<std::string> methods;
        for (const HostCall& call : calls) methods.push_back(call.method);
        return methods;
    }
    static std::vector<std::string> Names(const std::string& prefix, int first, int last) {
        std::vector<std::string> names;
        for (int n = first; n <= last; ++n)
            names.push_back(prefix + (n < 10 ? "00" : n < 100 ? "0" : "") + std::to_string(n) + ".png");
        return names;
    }
    static std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        std::sort(a.begin(), a.end());
        return a;
    }
    std::string ResultDocument(const std::string& entries) const {
        return "{\"exportPath\":\"" + frames->Path().string() + "\",\"properties\":[" + entries + "]}";
    }

    AvatarExport* exporter = nullptr;
    std::vector<HostCall> calls;
    std::vector<std::string> filesWhenAnswered;
};

TEST_F(ExportRunTest, OneSecondClipAt40MsWrites25FramesAndAnswersWhenTheyAreOnDisk) {
    Export(Request(40, {{"wave", "wave_", 32, 32}}));

    EXPECT_EQ(frames->FileNames(), Names("wave_", 1, 25));
    EXPECT_EQ(filesWhenAnswered, Names("wave_", 1, 25)) << "the answer went out before every file was written";
    ASSERT_EQ(Methods(), std::vector<std::string>{"onAvatarExported"});
    EXPECT_EQ(*calls[0].argument, ResultDocument("{\"fileName\":\"wave_\",\"frames\":25}"));
    EXPECT_FALSE(exporter->Processing());
    EXPECT_EQ(RootsNamed("container:"), 0);
    for (const std::string& name : frames->FileNames()) EXPECT_NO_THROW(ReadFrame(frames->File(name))) << name;
}

// Every scene steps through the frames of the longest: the 1 s clip also
// writes frame 26, whose time is exactly its end, and no more.
TEST_F(ExportRunTest, OneAndTwoSecondEntriesInOneRun) {
    Export(Request(40, {{"wave", "short_", 16, 16}, {"idle", "long_", 16, 16}}));

    EXPECT_EQ(frames->FileNames(), Concat(Names("long_", 1, 50), Names("short_", 1, 26)));
    const auto results = Results();
    ASSERT_EQ(results.size(), 1u);
    ASSERT_EQ(results[0]->properties.size(), 2u);
    EXPECT_EQ(results[0]->properties[0]->fileName, "short_");
    EXPECT_EQ(results[0]->properties[0]->frames, 25);
    EXPECT_EQ(results[0]->properties[1]->fileName, "long_");
    EXPECT_EQ(results[0]->properties[1]->frames, 50);
    EXPECT_TRUE(Logged("_maxFrames: 50"));
}

// At 33 ms the frame times run past a 10 s clip before its 304 frames are
// through: the frame at exactly 10 s (file 301) is the last one written.
TEST_F(ExportRunTest, FramesPastTheClipsEndAreNotWritten) {
    Export(Request(33, {{"long", "l_", 8, 8}}));
    EXPECT_EQ(frames->FileNames(), Names("l_", 1, 301));
    const auto results = Results();
    ASSERT_EQ(results.size(), 1u);
    ASSERT_EQ(results[0]->properties.size(), 1u);
    EXPECT_EQ(results[0]->properties[0]->frames, 304);
}

TEST_F(ExportRunTest, RequestWithoutEntriesAnswersItsExportPathAndNoEntries) {
    Send(Request(40, {}));
    EXPECT_TRUE(calls.empty()) << "the answer comes at the end of the frame";
    EXPECT_TRUE(Logged("_maxFrames: 0"));
    player->Frame(1.0f / 60.0f);
    ASSERT_EQ(Methods(), std::vector<std::string>{"onAvatarExported"});
    EXPECT_EQ(*calls[0].argument, ResultDocument(""));
    EXPECT_TRUE(frames->FileNames().empty());
}

// The third scene cannot be built: the first two go, the failure is passed
// on (the bridge reports it) and the exporter takes the next request.
TEST_F(ExportRunTest, FailedBuildRemovesTheScenesAndTheNextRequestIsAccepted) {
    const auto config = Request(40, {{"wave", "a_", 8, 8}, {"idle", "b_", 8, 8}, {"no_such_animation", "c_", 8, 8}});
    try {
        Send(config);
        FAIL() << "the start succeeded";
    } catch (const Lumek::Exception& failure) {
        EXPECT_NE(std::string(failure.what()).find("no_such_animation"), std::string::npos) << failure.what();
    }
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(exporter->Processing());
    EXPECT_TRUE(capture->Contains(Lumek::LogType::Exception, "no_such_animation"));
    player->Frame(1.0f / 60.0f);
    EXPECT_EQ(RootsNamed("container:"), 0);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(frames->FileNames().empty());

    Export(Request(40, {{"wave", "next_", 8, 8}}));
    EXPECT_EQ(frames->FileNames(), Names("next_", 1, 25));
    ASSERT_EQ(Results().size(), 1u);
    EXPECT_EQ(Results()[0]->properties.size(), 1u);
}

TEST_F(ExportRunTest, OutOfRangeIntervalFailsTheStartWithAClearError) {
    try {
        Send(Request(0, {{"wave", "a_", 8, 8}}));
        FAIL() << "the start succeeded";
    } catch (const Lumek::ArgumentException& failure) {
        EXPECT_STREQ(failure.what(), "The frame interval must be 1 to 1000 milliseconds, not 0.");
    }
    EXPECT_FALSE(exporter->Processing());
    EXPECT_EQ(RootsNamed("container:"), 0);
}

TEST_F(ExportRunTest, RequestDuringARunIsDroppedWithoutAnAnswer) {
    Send(Request(40, {{"wave", "first_", 8, 8}}));
    EXPECT_TRUE(exporter->Processing());
    Send(Request(40, {{"idle", "second_", 8, 8}}));
    EXPECT_EQ(RootsNamed("container:"), 1) << "the dropped request built a scene";
    player->Frame(1.0f / 60.0f);
    player->Frame(1.0f / 60.0f);

    ASSERT_EQ(Methods(), std::vector<std::string>{"onAvatarExported"});
    ASSERT_EQ(Results()[0]->properties.size(), 1u);
    EXPECT_EQ(Results()[0]->properties[0]->fileName, "first_");
    EXPECT_EQ(frames->FileNames(), Names("first_", 1, 25));
}

TEST_F(ExportRunTest, PausedApplicationRendersNothingAndAnswersNoEntries) {
    Send(Request(40, {{"wave", "a_", 8, 8}}));
    player->SetApplicationPaused(true);
    player->Frame(1.0f / 60.0f);

    ASSERT_EQ(Methods(), std::vector<std::string>{"onAvatarExported"});
    EXPECT_EQ(*calls[0].argument, ResultDocument(""));
    EXPECT_TRUE(frames->FileNames().empty());
    EXPECT_EQ(RootsNamed("container:"), 0);

    // Resumed, the exporter works again.
    player->SetApplicationPaused(false);
    calls.clear();
    Export(Request(40, {{"wave", "b_", 8, 8}}));
    EXPECT_EQ(frames->FileNames(), Names("b_", 1, 25));
}

// A frame file that cannot be written fails the run: its scenes go, the
// exporter is free again, and the host hears the error text and an empty
// result, as for a failed start.
TEST_F(ExportRunTest, FrameThatCannotBeWrittenFailsTheRun) {
    auto config = Request(40, {{"wave", "a_", 8, 8}, {"idle", "b_", 8, 8}});
    const std::string missing = (frames->Path() / "no-such-folder").string();
    config->exportPath = missing;
    Export(config);

    ASSERT_EQ(Methods(), (std::vector<std::string>{"onErrorMessage", "onAvatarExported"}));
    EXPECT_EQ(calls[0].argument->rfind("ExportAvatar: Cannot create " + missing + "/", 0), 0u) << *calls[0].argument;
    EXPECT_EQ(*calls[1].argument, Lumek::Json::ToJson(ExportResult()));
    EXPECT_FALSE(exporter->Processing());
    EXPECT_FALSE(fs::exists(missing));
    player->Frame(1.0f / 60.0f);
    EXPECT_EQ(RootsNamed("container:"), 0);
    EXPECT_TRUE(capture->Contains(Lumek::LogType::Exception, "Cannot create " + missing));

    calls.clear();
    Export(Request(40, {{"wave", "c_", 8, 8}}));
    EXPECT_EQ(frames->FileNames(), Names("c_", 1, 25));
}

TEST_F(ExportRunTest, ProgressCountsFramesPerEntry) {
    std::vector<ExportProgress> seen;
    exporter->onProgress = [&](const ExportProgress& progress) { seen.push_back(progress); };
    Export(Request(40, {{"wave", "a_", 8, 8}, {"idle", "b_", 8, 8}}));

    ASSERT_EQ(seen.size(), 50u);
    const ExportProgress& midway = seen[29];
    EXPECT_EQ(midway.processedFrames, 30);
    EXPECT_EQ(midway.maxFrames, 50);
    ASSERT_EQ(midway.entries.size(), 2u);
    EXPECT_EQ(midway.entries[0].fileName, "a_");
    EXPECT_EQ(midway.entries[0].rendered, 25);
    EXPECT_EQ(midway.entries[0].frames, 25);
    EXPECT_EQ(midway.entries[1].rendered, 30);
    EXPECT_EQ(midway.entries[1].frames, 50);
}

}  // namespace
}  // namespace LumekAvatar::Testing
