/*
 * Derives a 32-bit millisecond count from the monotonic steady clock.
 */
#include "engine/platform/Ticks.h"

#include <chrono>

namespace Lumek {

std::int32_t TickCount() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    // Keeps the low 32 bits, so 2147483648 ms reads as -2147483648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms));
}

}  // namespace Lumek
