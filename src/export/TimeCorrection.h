#pragma once
#include <cstdint>

namespace LumekAvatar {

// The sampling time of each exported frame. A second seldom holds a whole
// number of frame intervals (33 ms: 30 intervals and 10 ms left), so the
// frames are taken in groups and each group gets its share of the leftover
// milliseconds: every run of `1000 div duration` consecutive frames then spans
// exactly one second and the rounding of the interval never drifts.
class TimeCorrection {
public:
    // `duration`: milliseconds between frames, 1 to 1000; anything else is an
    // ArgumentException.
    explicit TimeCorrection(std::int32_t duration);

    // The time of frame `frame` (from 0) in seconds: whole milliseconds times
    // the single-precision 0.001, so 1000 ms is exactly 1.
    float GetCorrectedTime(std::int32_t frame) const;

    std::int32_t Duration() const { return _duration; }
    std::int32_t FramesPerGroup() const { return _framesPerGroup; }
    std::int32_t FramesToCorrect() const { return _framesToCorrect; }

    // Euclid's algorithm with alternating remainders; Gcd(0, b) = b and
    // Gcd(a, 0) = a.
    static std::int32_t Gcd(std::int32_t a, std::int32_t b);

private:
    std::int32_t _duration;
    std::int32_t _framesPerGroup;   // consecutive frames in one group
    std::int32_t _framesToCorrect;  // extra milliseconds one group receives
};

}  // namespace LumekAvatar
