/*
 * Works out how many cores the process can use from its CPU affinity and its cgroup quotas. The
 * quota side finds the process's groups in /proc/self/cgroup, walks from each up to the root and
 * keeps the lowest limit. A quota that cannot be read or parsed counts as no limit, so UsableCores
 * then falls back on the affinity count alone.
 */
#include "engine/platform/Cores.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace Lumek {

namespace {

// The whole text must be a number, so "max", an empty line or trailing characters give none.
std::optional<long long> Number(std::string_view text) {
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// Rounds up: 150000 over 100000 gives 249999 / 100000 = 2. A quota of -1, which cgroup v1 uses for
// no limit, gives none.
std::optional<unsigned> QuotaCores(long long quota, long long period) {
    if (quota <= 0 || period <= 0) return std::nullopt;
    return static_cast<unsigned>(std::max(1LL, (quota + period - 1) / period));
}

// A file that cannot be opened gives an empty line, which Number then rejects.
std::string FirstLine(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

unsigned AffinityCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
    // Reached when the mask cannot be read; hardware_concurrency may return 0 when the count is
    // unknown, hence the minimum of 1.
    return std::max(1u, std::thread::hardware_concurrency());
}

void Lower(std::optional<unsigned>& cores, std::optional<unsigned> limit) {
    if (limit && (!cores || *limit < *cores)) cores = limit;
}

// The lowest quota of the process's cgroup and the groups above it.
std::optional<unsigned> CgroupCores() {
    std::optional<unsigned> cores;
    std::ifstream groups("/proc/self/cgroup");
    std::string entry;
    while (std::getline(groups, entry)) {
        // "0::/path" (v2) or "4:cpu,cpuacct:/path" (v1).
        const std::size_t first = entry.find(':');
        const std::size_t second = first == std::string::npos ? first : entry.find(':', first + 1);
        if (second == std::string::npos) continue;
        const std::string controllers = entry.substr(first + 1, second - first - 1);
        std::string path = entry.substr(second + 1);
        const bool v2 = entry.compare(0, first, "0") == 0 && controllers.empty();
        bool v1Cpu = false;
        std::stringstream names(controllers);
        // Compares whole names, so "cpuacct" or "cpuset" alone does not pass for "cpu".
        for (std::string name; std::getline(names, name, ',');) v1Cpu = v1Cpu || name == "cpu";
        if (!v2 && !v1Cpu) continue;
        // A parent's quota also binds its children, so "/a/b" is followed by "/a" and then "/".
        for (;;) {
            if (v2) {
                Lower(cores, CoresOfCpuMax(FirstLine("/sys/fs/cgroup" + path + "/cpu.max")));
            } else {
                const std::string folder = "/sys/fs/cgroup/cpu" + path;
                const auto quota = Number(FirstLine(folder + "/cpu.cfs_quota_us"));
                const auto period = Number(FirstLine(folder + "/cpu.cfs_period_us"));
                if (quota && period) Lower(cores, QuotaCores(*quota, *period));
            }
            if (path.empty() || path == "/") break;
            const std::size_t slash = path.find_last_of('/');
            path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
        }
    }
    return cores;
}

}  // namespace

std::optional<unsigned> CoresOfCpuMax(std::string_view line) {
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const auto quota = Number(line.substr(0, space));
    const auto period = Number(line.substr(space + 1));
    if (!quota || !period) return std::nullopt;
    return QuotaCores(*quota, *period);
}

unsigned UsableCores() {
    unsigned cores = AffinityCores();
    // With 8 CPUs in the mask and a quota of 2 cores the result is 2.
    if (const auto quota = CgroupCores()) cores = std::min(cores, *quota);
    return std::max(1u, cores);
}

}  // namespace Lumek
