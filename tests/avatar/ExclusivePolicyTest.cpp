/*
 * Checks which accessory types may not be worn together. IsExclusive takes a target type and the
 * worn types and looks for a conflict, while GetExclusiveTypes hands out the table row for a type.
 * The tests compare both with expected tables and then check rules that an edit of the rows must
 * keep, such as exclusion being mutual.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "avatar/ExclusivePolicy.h"
#include "util/ListMultimap.h"

namespace LumekAvatar {
namespace {

using Codes = std::vector<std::int32_t>;

TEST(ExclusivePolicy, IsExclusive) {
    struct Case {
        std::int32_t target;
        Codes worn;
        bool exclusive;
    };
    // The row of 11 is 10, 11, 21, 30, so 11 against 30 conflicts; the row of 10 is 10, 11, 21, so
    // 10 against 20 and 30 does not. A type stands in its own row yet does not conflict with
    // itself, as 10 against 10 shows. Type 40 has no row and conflicts with nothing.
    const Case cases[] = {
        {10, {10}, false}, {10, {21}, true},  {10, {20, 30}, false},     {10, {11}, true},
        {11, {30}, true},  {11, {20}, false}, {30, {11}, true},          {30, {10, 20, 21}, false},
        {30, {30}, false}, {21, {30}, false}, {21, {20}, true},          {21, {10, 11}, true},
        {20, {}, false},   {20, {21}, true},  {20, {10, 11, 30}, false}, {40, {10, 11, 20, 21, 30}, false},
        {0, {0}, false},   {10, {40}, false},
    };
    const auto& policy = ExclusivePolicy::Instance();
    for (const auto& c : cases) {
        EXPECT_EQ(policy.IsExclusive(c.target, c.worn), c.exclusive)
            << c.target << " against " << ::testing::PrintToString(c.worn);
        EXPECT_EQ(policy.IsExclusive(c.target, std::set<std::int32_t>(c.worn.begin(), c.worn.end())), c.exclusive)
            << c.target << " against a set";
    }
}

TEST(ExclusivePolicy, RowsInTableOrder) {
    struct Case {
        std::int32_t type;
        bool hasRow;
        Codes row;
    };
    const Case cases[] = {
        {10, true, {10, 11, 21}}, {11, true, {10, 11, 21, 30}},
        {20, true, {20, 21}},     {21, true, {10, 11, 20, 21}},
        {30, true, {11, 30}},     {0, false, {}},
        {40, false, {}},          {-10, false, {}},
    };
    for (const auto& c : cases) {
        // Starts non-null so that a lookup without a row must be seen to reset the pointer.
        auto row = std::make_shared<const Codes>(Codes{1});
        EXPECT_EQ(ExclusivePolicy::Instance().GetExclusiveTypes(c.type, row), c.hasRow) << c.type;
        if (c.hasRow) {
            ASSERT_TRUE(row) << c.type;
            EXPECT_EQ(*row, c.row) << c.type;
        } else {
            EXPECT_EQ(row, nullptr) << c.type;
        }
    }
}

// Every row holds its own type, and a type excludes another exactly when the
// other excludes it.
TEST(ExclusivePolicy, RowsAreReflexiveAndSymmetric) {
    const Codes types{10, 11, 20, 21, 30};
    const auto& policy = ExclusivePolicy::Instance();
    for (std::int32_t a : types) {
        std::shared_ptr<const Codes> rowA;
        ASSERT_TRUE(policy.GetExclusiveTypes(a, rowA));
        EXPECT_NE(std::ranges::find(*rowA, a), rowA->end()) << a;
        for (std::int32_t b : types) {
            if (a == b) continue;
            EXPECT_EQ(policy.IsExclusive(a, Codes{b}), policy.IsExclusive(b, Codes{a})) << a << " and " << b;
        }
    }
}

TEST(ExclusivePolicy, OneInstanceHandingOutItsOwnRows) {
    EXPECT_EQ(&ExclusivePolicy::Instance(), &ExclusivePolicy::Instance());
    std::shared_ptr<const Codes> first, second;
    ASSERT_TRUE(ExclusivePolicy::Instance().GetExclusiveTypes(21, first));
    ASSERT_TRUE(ExclusivePolicy::Instance().GetExclusiveTypes(21, second));
    // Compares pointers, not contents: both lookups must share one row instead of copying it.
    EXPECT_EQ(first, second);
}

TEST(ExclusivePolicy, AsksTheLiveKeysOfTheWornAccessories) {
    ListMultimap<std::int32_t, std::string> worn;
    // Taken while the map is empty and not fetched again, so the later answers are right only if
    // keys is a live view. Type 20 is not in the row of 10, but 21 is.
    const auto keys = worn.Keys();
    worn.Add(20, "jeans");
    EXPECT_FALSE(ExclusivePolicy::Instance().IsExclusive(10, keys));
    worn.Add(21, "overall");
    EXPECT_TRUE(ExclusivePolicy::Instance().IsExclusive(10, keys));
    worn.Remove(21);
    EXPECT_FALSE(ExclusivePolicy::Instance().IsExclusive(10, keys));
}

}  // namespace
}  // namespace LumekAvatar
