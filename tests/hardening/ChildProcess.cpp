#include "hardening/ChildProcess.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>

namespace LumekAvatar::Testing {
namespace {

// The child's own test result is not reported; its failures go to standard
// error, which the parent shows when the child fails.
[[noreturn]] void ExitWithResult() {
    const ::testing::TestResult& result = *::testing::UnitTest::GetInstance()->current_test_info()->result();
    for (int i = 0; i < result.total_part_count(); ++i) {
        const ::testing::TestPartResult& part = result.GetTestPartResult(i);
        if (part.failed()) std::cerr << part.file_name() << ":" << part.line_number() << ": " << part.message() << "\n";
    }
    std::exit(result.Failed() ? 1 : 0);
}

}  // namespace

void ExpectPassesInChild(const std::function<void()>& body) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            body();
            ExitWithResult();
        },
        ::testing::ExitedWithCode(0), "");
}

void GiveUpRoot() {
    if (geteuid() != 0) return;
    constexpr gid_t Nobody = 65534;
    ASSERT_EQ(setgroups(0, nullptr), 0);
    ASSERT_EQ(setgid(Nobody), 0);
    ASSERT_EQ(setuid(Nobody), 0);
    ASSERT_EQ(prctl(PR_SET_DUMPABLE, 1), 0);
}

}  // namespace LumekAvatar::Testing
