#pragma once
#include <functional>

namespace LumekAvatar::Testing {

// Runs `body` in a child process and expects every check in it to pass. The
// test program starts again for the child (death tests in the "threadsafe"
// style), so the child makes a player and GL context of its own instead of
// inheriting one whose threads a plain fork does not copy. The child's failed
// checks are printed by the child; its exit code carries them, and the leak
// checker of a sanitizer build looks at the child when it exits.
void ExpectPassesInChild(const std::function<void()>& body);

// Gives up root for good, since root may write anywhere, and stays
// traceable, so that the leak checker can still stop the process at exit.
void GiveUpRoot();

}  // namespace LumekAvatar::Testing
