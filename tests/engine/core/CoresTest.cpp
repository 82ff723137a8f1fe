/*
 * Checks how many cores count as usable, from two sides: a parser fed literal quota lines, and the
 * live count held against the affinity mask of the calling thread. The second test narrows that
 * mask for the real thread, so it saves the original first and puts it back.
 */
#include "engine/platform/Cores.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <optional>
#include <string_view>

namespace Lumek {
namespace {

struct CpuMaxCase {
    std::string_view line;
    std::optional<unsigned> cores;
};

TEST(CoresTest, CpuMaxLinesGiveTheirQuotaRoundedUp) {
    // Quota over period, rounded up: 150000 / 100000 is 1.5 and gives 2, while 50000 / 100000
    // gives 1, not 0.
    const CpuMaxCase cases[] = {
        {"max 100000", std::nullopt},   {"200000 100000", 2u},    {"150000 100000", 2u},
        {"50000 100000", 1u},           {"1500000 100000", 15u},  {"", std::nullopt},
        {"100000", std::nullopt},       {"x 100000", std::nullopt}, {"100000 0", std::nullopt},
        {"-1 100000", std::nullopt},
    };
    for (const CpuMaxCase& c : cases) EXPECT_EQ(CoresOfCpuMax(c.line), c.cores) << "\"" << c.line << "\"";
}

// The thread's affinity bounds the count: a pool sized on a thread pinned to
// fewer CPUs gets fewer threads.
TEST(CoresTest, UsableCoresFollowTheAffinityMask) {
    cpu_set_t original;
    ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
    const unsigned all = UsableCores();
    ASSERT_GE(all, 1u);
    EXPECT_LE(all, static_cast<unsigned>(CPU_COUNT(&original)));

    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &original)) {
            CPU_SET(cpu, &one);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const unsigned pinned = UsableCores();
    // The mask is put back before the count is judged, so the comparison can't leave the thread
    // pinned.
    ASSERT_EQ(sched_setaffinity(0, sizeof original, &original), 0);
    EXPECT_EQ(pinned, 1u);
}

}  // namespace
}  // namespace Lumek
