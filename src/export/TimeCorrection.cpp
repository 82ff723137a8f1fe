#include "export/TimeCorrection.h"

#include "engine/core/Exceptions.h"
#include "engine/core/Format.h"

namespace LumekAvatar {

namespace {

std::int32_t ValidDuration(std::int32_t duration) {
    if (duration < 1 || duration > 1000)
        throw Lumek::ArgumentException(
            Lumek::Format("The frame interval must be 1 to 1000 milliseconds, not {0}.", duration));
    return duration;
}

}  // namespace

TimeCorrection::TimeCorrection(std::int32_t duration) : _duration(ValidDuration(duration)) {
    const std::int32_t whole = 1000 / _duration;  // full intervals in a second
    const std::int32_t rest = 1000 % _duration;   // milliseconds left over
    const std::int32_t g = Gcd(rest, whole);
    _framesToCorrect = rest / g;
    _framesPerGroup = whole / g;
}

std::int32_t TimeCorrection::Gcd(std::int32_t a, std::int32_t b) {
    while (b != 0) {
        a %= b;
        if (a == 0) return b;
        b %= a;
    }
    return a;
}

// Within a group, frame k gets floor(k * extra / framesPerGroup) of the
// group's extra milliseconds: frame f then lies at floor(f * 1000 / whole) ms,
// the evenly spaced time rounded down. Frame 0 is at 0, no frame is later than
// its evenly spaced time, and what a group's last frame has not received
// falls between it and the next group.
float TimeCorrection::GetCorrectedTime(std::int32_t frame) const {
    if (frame < 0) throw Lumek::ArgumentException(Lumek::Format("Frame {0} is before the first frame.", frame));
    const std::int64_t group = frame / _framesPerGroup;
    const std::int64_t position = frame % _framesPerGroup;
    const std::int64_t extra = position * _framesToCorrect / _framesPerGroup;
    // 64-bit so that far frames stay defined; below 2^31 ms the result is the 32-bit one.
    const std::int64_t milliseconds = std::int64_t{frame} * _duration + group * _framesToCorrect + extra;
    return static_cast<float>(milliseconds) * 0.001f;
}

}  // namespace LumekAvatar
