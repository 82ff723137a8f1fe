/*
 * Runs the preview and render commands and checks the pictures they write, either decoded or byte
 * for byte. Preview draws the state an initiation document leads to, and a failed initiation must
 * leave a message and no picture. Render draws a glTF model and is checked for framing, for
 * agreement between a sequence and a single render, and for the options it refuses. Each test
 * writes to its own temporary folder, so leftover files cannot satisfy a check.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>
#include <fstream>

#include "e2e/CliRunner.h"
#include "engine/image/ImageDecoder.h"
#include "engine/platform/Files.h"
#include "support/GltfFixture.h"

namespace LumekAvatar::Testing {
namespace {

// Opaque pixels of a picture, and how many of them lie in its middle third.
struct Coverage {
    int opaque = 0, central = 0;
};
Coverage Measure(const Lumek::Image& image) {
    Coverage c;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // Pixels lie row by row with four bytes each, and the fourth is alpha: x = 2, y = 1 at
            // width 160 reads byte (160 + 2) * 4 + 3 = 651. The cast widens the index before the
            // multiplication. Alpha below 250 is skipped, which leaves half-transparent edge
            // pixels out of both counts.
            if (image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4 + 3] < 250) continue;
            ++c.opaque;
            // The comparison adds 0 or 1. Both limits are exclusive: at width 160 they are 53 and
            // 106, so columns 54 to 105 count as central.
            c.central += x > image.width / 3 && x < 2 * image.width / 3;
        }
    return c;
}

TEST(PictureCommands, PreviewWritesWhatTheScreenShowsAfterInitiation) {
    TempDir dir;
    ASSERT_EQ(RunCli("sample '" + (dir / "res") + "'").status, 0);
    const std::string res = dir / "res";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the program opens it.
    std::ofstream(dir / "initiate.json")
        << R"({"path":")" << res << R"(","reflection":"H","face":")" << res
        << R"(/faces/smile.png","animation":"idle","defaultAccessories":["hair_short"],"currentAccessories":["hair_short","shirt_tee"],"skin":"5"})";
    const auto result = RunCli("preview '" + (dir / "initiate.json") + "' --out '" + (dir / "p.png") + "' --screen 200x300");
    ASSERT_EQ(result.status, 0) << result.err;
    const auto picture = Lumek::DecodeImage(Lumek::Files::ReadAllBytes(dir / "p.png"));
    EXPECT_EQ(picture.width, 200);
    EXPECT_EQ(picture.height, 300);

    // Without a host class of its own the document is answered all the same.
    std::ofstream(dir / "unbound.json")
        << R"({"path":")" << res << R"(","face":")" << res << R"(/faces/smile.png","animation":"idle"})";
    const auto unbound = RunCli("preview '" + (dir / "unbound.json") + "' --out '" + (dir / "u.png") + "' --screen 64x64");
    EXPECT_EQ(unbound.status, 0) << unbound.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "u.png"));

    // The resources are valid and just the animation is unknown, so the command line is accepted
    // and the failure comes from the initiation: status 1, not the 2 of wrong usage.
    std::ofstream(dir / "broken.json")
        << R"({"path":")" << res << R"(","face":")" << res << R"(/faces/smile.png","animation":"no_such_animation"})";
    const auto failed = RunCli("preview '" + (dir / "broken.json") + "' --out '" + (dir / "q.png") + "'");
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.err.find("failed: FileNotFoundException"), std::string::npos) << failed.err;
    EXPECT_NE(failed.err.find("no_such_animation"), std::string::npos) << failed.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "q.png"));
}

TEST(PictureCommands, RenderDrawsAglTFModelFramedByItsBounds) {
    const std::string model = std::string(LUMEK_TESTDATA_DIR) + "/gltf/CesiumMan/CesiumMan.glb";
    // The model is an optional sample, so a checkout without it skips the test instead of failing
    // it.
    if (!std::filesystem::exists(model)) GTEST_SKIP() << "no glTF samples";
    TempDir dir;
    const auto result = RunCli("render '" + model + "' --out '" + (dir / "man.png") + "' --time 0.5 --size 160x240");
    ASSERT_EQ(result.status, 0) << result.err;
    const auto picture = Lumek::DecodeImage(Lumek::Files::ReadAllBytes(dir / "man.png"));
    // The limits below are worked out for this size, so another size ends the test here.
    ASSERT_EQ(picture.width, 160);
    ASSERT_EQ(picture.height, 240);
    const Coverage c = Measure(picture);
    // Of 38400 pixels, more than 1920 and fewer than 34560 must be opaque. The wide range
    // tolerates small changes in drawing but still catches an empty or a completely filled
    // picture.
    EXPECT_GT(c.opaque, 160 * 240 / 20);      // the figure is there
    EXPECT_GT(c.central * 2, c.opaque);        // and stands in the middle
    EXPECT_LT(c.opaque, 160 * 240 * 9 / 10);  // on a transparent background

    const auto unknown = RunCli("render '" + model + "' --out '" + (dir / "x.png") + "' --clip nope");
    EXPECT_NE(unknown.status, 0);
    EXPECT_NE(unknown.err.find("nope"), std::string::npos) << unknown.err;
}

// A sequence every 250 ms of the rigged quad's 1.5 s "Wave" writes Wave_001
// to Wave_007, each the file a single render at its time writes.
TEST(PictureCommands, RenderEveryWritesTheSingleRendersOfTheClip) {
    TempDir dir;
    const std::string model = dir / "quad.glb";
    Lumek::Files::WriteAllBytesAtomic(model, Lumek::Testing::GltfFixture::RiggedQuad().Glb());
    const auto result = RunCli("render '" + model + "' --out '" + (dir / "seq") + "' --every 250 --size 40x32");
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "seq")) names.push_back(entry.path().filename());
    // A directory iterator promises no order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    // Frames fall at 0, 250, 500 and so on up to 1500 ms. The clip's end is included, which makes
    // seven files rather than six.
    EXPECT_EQ(names, (std::vector<std::string>{"Wave_001.png", "Wave_002.png", "Wave_003.png", "Wave_004.png",
                                               "Wave_005.png", "Wave_006.png", "Wave_007.png"}));
    const auto single = RunCli("render '" + model + "' --out '" + (dir / "half.png") + "' --time 0.5 --size 40x32");
    ASSERT_EQ(single.status, 0) << single.err;
    // Numbering starts at 1, so file 003 is the frame at 2 * 250 = 500 ms, the same moment as
    // --time 0.5. Comparing bytes also requires both ways to encode the picture alike.
    EXPECT_EQ(Lumek::Files::ReadAllBytes(dir / "seq/Wave_003.png"), Lumek::Files::ReadAllBytes(dir / "half.png"));

    // Refused are an interval of zero, a fractional one, --every together with --time, and
    // --seconds without --every.
    for (const char* wrong : {"--every 0", "--every 1.5", "--every 100 --time 1", "--seconds 1"}) {
        const auto refused = RunCli("render '" + model + "' --out '" + (dir / "bad") + "' " + wrong);
        EXPECT_EQ(refused.status, 2) << wrong;
    }
}

}  // namespace
}  // namespace LumekAvatar::Testing
