#pragma once
#include <optional>
#include <string_view>

namespace Lumek {

// The cores this process may run on at once: the CPUs of the calling
// thread's affinity mask, lowered to the cgroup's CPU quota (cgroup v2
// cpu.max or v1 cpu.cfs_quota_us, rounded up), at least 1. Thread pools are
// sized by it, never by a constant.
unsigned UsableCores();

// The cores a cgroup v2 `cpu.max` line ("150000 100000", "max 100000")
// allows, rounded up; none without a limit or for a line it cannot read.
std::optional<unsigned> CoresOfCpuMax(std::string_view line);

}  // namespace Lumek
