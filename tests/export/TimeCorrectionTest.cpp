#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "engine/core/Exceptions.h"
#include "export/TimeCorrection.h"

namespace LumekAvatar {
namespace {

// Whole milliseconds back from a corrected time (exact for the times below
// an hour that these tests use).
std::int64_t Milliseconds(float seconds) { return std::llround(static_cast<double>(seconds) * 1000.0); }

TEST(TimeCorrection, Gcd) {
    struct Case {
        std::int32_t a, b, gcd;
    };
    const Case cases[] = {{0, 25, 25}, {25, 0, 25},     {10, 30, 10}, {30, 10, 10}, {16, 24, 8},
                          {34, 23, 1}, {0, 1000, 1000}, {100, 3, 1},  {12, 18, 6},  {7, 7, 7}};
    for (const auto& c : cases) EXPECT_EQ(TimeCorrection::Gcd(c.a, c.b), c.gcd) << c.a << ", " << c.b;
}

TEST(TimeCorrection, GroupsOfCommonIntervals) {
    struct Case {
        std::int32_t duration, framesToCorrect, framesPerGroup, groupSpan;
    };
    const Case cases[] = {
        {1, 0, 1, 1},        {16, 4, 31, 500},    {20, 0, 1, 20},     {33, 1, 3, 100},
        {40, 0, 1, 40},      {41, 2, 3, 125},     {42, 34, 23, 1000}, {66, 2, 3, 200},
        {300, 100, 3, 1000}, {600, 400, 1, 1000}, {1000, 0, 1, 1000},
    };
    for (const auto& c : cases) {
        const TimeCorrection correction(c.duration);
        EXPECT_EQ(correction.FramesToCorrect(), c.framesToCorrect) << c.duration;
        EXPECT_EQ(correction.FramesPerGroup(), c.framesPerGroup) << c.duration;
        EXPECT_EQ(Milliseconds(correction.GetCorrectedTime(c.framesPerGroup)), c.groupSpan) << c.duration;
    }
}

TEST(TimeCorrection, TimesMultiplyWholeMillisecondsBySinglePrecisionThousandths) {
    // 40 * 0.001f is one unit in the last place above the float nearest 0.04.
    EXPECT_EQ(TimeCorrection(40).GetCorrectedTime(1), std::nextafter(0.04f, 1.0f));
    struct Case {
        std::int32_t duration, frame, milliseconds;
    };
    const Case cases[] = {
        {40, 0, 0},      {40, 25, 1000},  {33, 1, 33},   {33, 2, 66},     {33, 30, 1000}, {33, 300, 10000},
        {42, 1, 43},     {42, 23, 1000},  {300, 1, 333}, {300, 9, 3000},  {600, 1, 1000}, {600, 3, 3000},
        {1000, 7, 7000}, {1, 1000, 1000}, {16, 31, 500}, {20, 150, 3000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimeCorrection(c.duration).GetCorrectedTime(c.frame), static_cast<float>(c.milliseconds) * 0.001f)
            << c.duration << " ms, frame " << c.frame;
    // Whole seconds land exactly: a clip's end at 1 s or 10 s is met, not missed.
    EXPECT_EQ(TimeCorrection(42).GetCorrectedTime(23), 1.0f);
    EXPECT_EQ(TimeCorrection(33).GetCorrectedTime(300), 10.0f);
    EXPECT_GT(TimeCorrection(33).GetCorrectedTime(301), 10.0f);
}

// For every valid interval: frame 0 at 0; times strictly increase; every run of
// `1000 div duration` frames spans exactly one second; groups start 1000 / g ms
// apart; and each frame sits at the evenly spaced time rounded down.
TEST(TimeCorrection, EveryIntervalKeepsWholeSecondsExact) {
    for (std::int32_t duration = 1; duration <= 1000; ++duration) {
        const TimeCorrection correction(duration);
        const std::int64_t whole = 1000 / duration;
        const std::int64_t perGroup = correction.FramesPerGroup();
        const std::int64_t groupSpan = perGroup * duration + correction.FramesToCorrect();
        ASSERT_EQ(groupSpan * (whole / perGroup), 1000) << duration;
        ASSERT_EQ(Milliseconds(correction.GetCorrectedTime(0)), 0) << duration;
        const std::int32_t frames = static_cast<std::int32_t>(2 * whole + perGroup);
        for (std::int32_t frame = 1; frame < frames; ++frame) {
            const std::int64_t now = Milliseconds(correction.GetCorrectedTime(frame));
            ASSERT_GT(now, Milliseconds(correction.GetCorrectedTime(frame - 1))) << duration << " ms, frame " << frame;
            ASSERT_EQ(now, frame * 1000 / whole) << duration << " ms, frame " << frame;
            if (frame >= whole) {
                ASSERT_EQ(now - Milliseconds(correction.GetCorrectedTime(frame - static_cast<std::int32_t>(whole))),
                          1000)
                    << duration << " ms, frame " << frame;
            }
            if (frame % perGroup == 0) {
                ASSERT_EQ(now, frame / perGroup * groupSpan) << duration << " ms, group start " << frame;
            }
        }
    }
}

TEST(TimeCorrection, RejectsIntervalsAndFramesOutsideTheRange) {
    for (std::int32_t duration : {0, -1, -40, 1001, INT32_MAX, INT32_MIN})
        EXPECT_THROW(TimeCorrection{duration}, Lumek::ArgumentException) << duration;
    EXPECT_THROW(TimeCorrection(40).GetCorrectedTime(-1), Lumek::ArgumentException);
}

TEST(TimeCorrection, FarFramesStayDefined) {
    // Past 2^31 ms a 32-bit product would overflow.
    EXPECT_EQ(TimeCorrection(1000).GetCorrectedTime(INT32_MAX), static_cast<float>(INT32_MAX * 1000.0) * 0.001f);
}

}  // namespace
}  // namespace LumekAvatar
