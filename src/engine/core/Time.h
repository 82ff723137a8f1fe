#pragma once

namespace Lumek {

// The current player's clock. Scaled time advances by the frame's delta times
// the time scale; a scale of 0 stops it (and every scaled wait with it).
class Time {
public:
    static float time();          // scaled seconds since the player started
    static float deltaTime();     // scaled seconds of the current frame
    static float unscaledTime();  // real seconds since the player started
    static float timeScale();
    static void SetTimeScale(float scale);
    static int frameCount();
};

}  // namespace Lumek
