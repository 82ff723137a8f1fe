#pragma once
#include <cstdint>

namespace Lumek {

// The system's millisecond tick count as a 32-bit signed number (it wraps).
std::int32_t TickCount();

}  // namespace Lumek
