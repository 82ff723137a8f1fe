/*
 * Pins down the counting of ReferenceCountWrapper: a Data call adds one, a Release takes one away
 * and returns whether the count is then zero or below.
 */
#include <gtest/gtest.h>

#include <memory>

#include "loader/ResourceLoader.h"

namespace LumekAvatar {
namespace {

TEST(ReferenceCountWrapper, EveryReadTakesAReferenceAndTheLastReleaseSaysSo) {
    const auto held = std::make_shared<int>(7);
    ResourceLoader::ReferenceCountWrapper<std::shared_ptr<int>> wrapper(held);
    EXPECT_EQ(wrapper.Count(), 0);
    EXPECT_EQ(wrapper.Count(), 0) << "reading the count takes nothing";

    // Two reads raise the count to 2, so the first release below returns false.
    EXPECT_EQ(wrapper.Data(), held);
    EXPECT_EQ(wrapper.Data(), held);
    EXPECT_EQ(wrapper.Count(), 2);

    EXPECT_FALSE(wrapper.Release());
    EXPECT_EQ(wrapper.Count(), 1);
    EXPECT_TRUE(wrapper.Release());
    EXPECT_EQ(wrapper.Count(), 0);
    // Past zero every release still reports that nothing is left.
    EXPECT_TRUE(wrapper.Release());
    EXPECT_EQ(wrapper.Count(), -1);
}

}  // namespace
}  // namespace LumekAvatar
