// Model sequences: frame times as a decimal time asks for them, the frame
// count at the clip's end, and every frame the very picture of a snapshot at
// its time, whatever the render threads.
#include "preview/ModelSequence.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "OwnPlayerTest.h"
#include "engine/core/Exceptions.h"
#include "preview/ModelSnapshot.h"
#include "support/GltfFixture.h"

namespace LumekAvatar::Testing {
namespace {

// from_chars yields the float nearest to the decimal, whatever the locale.
float Decimal(const std::string& text) {
    float value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Compares exactly, not nearly. Adding 0.1f seven times, for example, gives about 0.70000005,
// while the float nearest to 0.7 is about 0.69999999, so times that pile up rounding errors would
// fail.
TEST(ModelSequenceTimes, EqualTheDecimalTimeOfASnapshot) {
    const struct {
        std::int64_t index;
        std::int32_t everyMs;
        const char* decimal;
    } cases[] = {{0, 100, "0"}, {1, 100, "0.1"}, {7, 100, "0.7"}, {3, 333, "0.999"}, {1234, 1, "1.234"},
                 {3, 110, "0.33"}, {41, 40, "1.64"}};
    for (const auto& c : cases)
        EXPECT_EQ(ModelSequence::TimeOf(c.index, c.everyMs), Decimal(c.decimal)) << c.index << " x " << c.everyMs;
}

TEST(ModelSequenceTimes, CountTheFramesUpToTheEndIncludingIt) {
    // The count is the number of whole steps plus one for frame 0: 1500 / 400 gives 3 steps, so 4
    // frames. 0.7f lies slightly below 0.7, yet its seventh step at 100 ms must still count, which
    // makes 8.
    const struct {
        float seconds;
        std::int32_t everyMs;
        std::int64_t frames;
    } cases[] = {{1.5f, 250, 7}, {1.5f, 400, 4}, {0.0f, 100, 1}, {0.3f, 100, 4}, {0.7f, 100, 8}, {1.0f, 1000, 2},
                 {0.999f, 1000, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(ModelSequence::FrameCount(c.seconds, c.everyMs), c.frames) << c.seconds << " s at " << c.everyMs;
    EXPECT_THROW(ModelSequence::FrameCount(1.0f, 0), Lumek::ArgumentException);
    EXPECT_THROW(ModelSequence::FrameCount(-1.0f, 100), Lumek::ArgumentException);
    // NaN compares false with everything, so a plain test for negative seconds would let it
    // through.
    EXPECT_THROW(ModelSequence::FrameCount(std::numeric_limits<float>::quiet_NaN(), 100), Lumek::ArgumentException);
}

class ModelSequenceTest : public OwnPlayerTest, public ::testing::WithParamInterface<unsigned> {};

// Over the rigged quad's 1.5 s "Wave" at 250 ms: frames 0 to 6, in order,
// each the snapshot at its time. More threads than frames, fewer, and one.
TEST_P(ModelSequenceTest, FramesAreTheSnapshotsAtTheirTimes) {
    const auto glb = Lumek::Testing::GltfFixture::RiggedQuad().Glb();
    ModelSequenceOptions options;
    options.everyMs = 250;
    options.width = 48;
    options.height = 40;
    options.threads = GetParam();
    std::vector<ModelSequence::Frame> frames;
    // The callback appends to a plain vector without a lock, so it relies on being called for one
    // frame at a time. The index check below also needs the calls in frame order, however many
    // threads draw.
    const std::int32_t count =
        ModelSequence::Render(glb, "quad.glb", options, [&](ModelSequence::Frame&& frame) { frames.push_back(frame); });

    ASSERT_EQ(count, 7);
    ASSERT_EQ(frames.size(), 7u);
    for (std::int32_t i = 0; i < count; ++i) {
        EXPECT_EQ(frames[i].index, i);
        EXPECT_EQ(frames[i].count, 7);
        EXPECT_EQ(frames[i].clip, "Wave");
        ModelSnapshotOptions single;
        single.width = options.width;
        single.height = options.height;
        single.time = ModelSequence::TimeOf(i, options.everyMs);
        const Lumek::Image expected = ModelSnapshot::Render(glb, "quad.glb", single);
        EXPECT_EQ(frames[i].picture.width, expected.width);
        EXPECT_EQ(frames[i].picture.rgba, expected.rgba) << "frame " << i;
    }
    // Frame 3 is at 0.75 s. Without this check the test would also pass if sequence and snapshot
    // both ignored the time.
    EXPECT_NE(frames.front().picture.rgba, frames[3].picture.rgba) << "the wave does not move the quad";
}

INSTANTIATE_TEST_SUITE_P(Threads, ModelSequenceTest, ::testing::Values(1u, 3u, 16u));

// As a TEST_F this runs once, outside the thread counts, and so must not call GetParam.
TEST_F(ModelSequenceTest, RefusesAClipTheModelLacks) {
    ModelSequenceOptions options;
    // The refusal has to come before any drawing: the callback fails the test if it is called.
    options.clip = "Jump";
    EXPECT_THROW(ModelSequence::Render(Lumek::Testing::GltfFixture::RiggedQuad().Glb(), "quad.glb", options,
                                       [](ModelSequence::Frame&&) { ADD_FAILURE() << "a frame was drawn"; }),
                 Lumek::ArgumentException);
}

}  // namespace
}  // namespace LumekAvatar::Testing
