/*
 * Checks that text covered by secrets is replaced by *** marks, one table row at a time. Each row
 * gets its own SecretRedaction, so its secrets don't affect the rows after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/SecretRedaction.h"

namespace Lumek {
namespace {

TEST(SecretRedaction, EveryStretchASecretCoversBecomesOneMark) {
    // In xaaax the secret aa matches at positions 1 and 2; the matches overlap and share one mark.
    // Matches that only touch stay apart, so *** with the secret * gives nine stars, and the stars
    // put in aren't masked again.
    const struct {
        std::vector<std::string> secrets;
        std::string text;
        std::string redacted;
    } cases[] = {
        {{"0123456789abcdef"}, "key=0123456789abcdef and 0123456789abcdef", "key=*** and ***"},
        {{"k3y"}, "k3yk3y", "******"},  // side by side, each is marked
        {{"k3y"}, "no secret here", "no secret here"},
        // Secrets the mark holds.
        {{"*"}, "no*such", "no***such"},
        {{"*"}, "***", "*********"},
        {{"**"}, "a***b**", "a***b***"},
        {{"***"}, "no****such***", "no***such***"},
        // Secrets that overlap themselves or each other leave no part behind.
        {{"aa"}, "xaaax", "x***x"},
        {{"abab"}, "xabababx", "x***x"},
        {{"abc", "cde"}, "abcde-cde", "***-***"},
        {{"a*", "*"}, "a*b*", "***b***"},
        {{}, "a*b", "a*b"},
        {{""}, "text", "text"},
    };
    for (const auto& c : cases) {
        SecretRedaction redaction;
        for (const auto& secret : c.secrets) redaction.Add(secret);
        EXPECT_EQ(redaction.Apply(c.text), c.redacted) << c.text << " with " << ::testing::PrintToString(c.secrets);
    }
}

}  // namespace
}  // namespace Lumek
