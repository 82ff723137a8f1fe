/*
 * Exports two animations from one request and checks that the options on the command line hold for
 * both. The files are decoded again to see that cropping made them smaller and that the background
 * fills them. A second export asks for an unsupported format and must fail with a message that
 * lists the supported ones.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "e2e/CliRunner.h"
#include "engine/platform/Files.h"
#include "support/AnimationDecoders.h"

namespace LumekAvatar::Testing {
namespace {

// The command line's output settings reach every entry of the request.
TEST(StickerCommand, ExportFlagsApplyToEveryEntry) {
    TempDir dir;
    ASSERT_EQ(RunCli("sample '" + (dir / "res") + "'").status, 0);
    // The request names no resource path; the --resources option supplies it.
    std::ofstream(dir / "request.json") << R"({"exportPath":")" << (dir / "out") << R"(","duration":40,"face":")"
                                        << (dir / "res") << R"(/faces/smile.png","properties":[)"
                                        << R"({"animation":"wave","width":64,"height":64,"fileName":"wave_"},)"
                                        << R"({"animation":"jump","width":64,"height":64,"fileName":"jump_"}]})";
    const auto result = RunCli("export '" + (dir / "request.json") + "' --resources '" + (dir / "res") +
                               "' --format gif --crop --background '#336699'");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find(R"({"fileName":"wave_","frames":25})"), std::string::npos) << result.out;

    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "out")) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    // An animated format gives one file per entry, named by fileName without a frame number.
    EXPECT_EQ(names, (std::vector<std::string>{"jump_.gif", "wave_.gif"}));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const auto animation = Lumek::Testing::DecodeGifAnimation(Lumek::Files::ReadAllBytes(dir / ("out/" + name)));
        // Reading the first frame of an empty list would be undefined, so the test must stop here.
        ASSERT_FALSE(animation.frames.empty());
        EXPECT_LT(animation.width * animation.height, 64 * 64) << "cropped to the avatar";
        const auto& frame = animation.frames.front().rgba;
        // ASSERT ends the test at the first transparent pixel instead of reporting thousands of
        // them.
        for (std::size_t p = 0; p < frame.size(); p += 4) ASSERT_EQ(frame[p + 3], 255) << "on the background";
        // The bytes of #336699 are compared exactly, so the colour has to come through the GIF
        // palette unchanged.
        EXPECT_EQ(frame[0], 0x33);  // a corner shows the background
        EXPECT_EQ(frame[1], 0x66);
        EXPECT_EQ(frame[2], 0x99);
    }

    const auto refused = RunCli("export '" + (dir / "request.json") + "' --resources '" + (dir / "res") +
                                "' --format bmp");
    // The format is refused as a failed export with status 1, not as wrong usage with status 2.
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("asks for format \"bmp\"; the formats are png, webp, apng and gif"), std::string::npos)
        << refused.err;
}

}  // namespace
}  // namespace LumekAvatar::Testing
