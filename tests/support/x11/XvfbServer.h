#pragma once
#include <optional>
#include <string>

namespace Lumek::Testing {

// Starts this test process's own Xvfb on a free display number (the first
// time it is called; it stops when the process exits) and points DISPLAY at
// it, so that windows, the player's EGL display and child processes all meet
// there. Returns why it cannot, for a skip: Xvfb not installed or not starting.
std::optional<std::string> UseXvfb();

}  // namespace Lumek::Testing
