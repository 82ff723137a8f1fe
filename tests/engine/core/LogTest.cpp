/*
 * Checks which log lines reach a sink after the filter, the masking of secrets and the on/off
 * switch. The fixture puts a capturing sink in place of those registered, and its tests log
 * through the static Log calls, then read the captured entries. These settings belong to Log, not
 * to the fixture object, so a test's changes outlast it unless undone.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"

namespace Lumek {
namespace {

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::ClearSinks();
        Log::AddSink(capture);
        Log::SetFilter(LogType::Log);
    }
    void TearDown() override {
        Log::RemoveSink(capture);
        Log::SetFilter(LogType::Log);
    }
    // Held here as well as by Log, so the entries can still be read whatever happens to the sink
    // list.
    std::shared_ptr<CaptureLogSink> capture = std::make_shared<CaptureLogSink>();
};

TEST(LogFilterRule, RanksAndExceptions) {
    struct Case {
        LogType line, filter;
        bool passes;
    };
    // An Error passes under the lower Log filter, but a Log line fails under Warning; Assert fails
    // under Error.
    const Case cases[] = {
        {LogType::Exception, LogType::Exception, true}, {LogType::Error, LogType::Exception, false},
        {LogType::Log, LogType::Exception, false},      {LogType::Exception, LogType::Error, true},
        {LogType::Error, LogType::Error, true},         {LogType::Assert, LogType::Error, false},
        {LogType::Warning, LogType::Warning, true},     {LogType::Log, LogType::Warning, false},
        {LogType::Error, LogType::Log, true},           {LogType::Log, LogType::Log, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PassesFilter(c.line, c.filter), c.passes)
            << LogTypeName(c.line) << " under " << LogTypeName(c.filter);
}

TEST_F(LogTest, ExceptionsOnlyFilterKeepsReportsAndDropsLines) {
    Log::SetFilter(LogType::Exception);
    Log::Info("info");
    Log::Error("error");
    Log::Exception(FileNotFoundException("target file x doesn't exist."));
    const auto entries = capture->Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].type, LogType::Exception);
    EXPECT_NE(entries[0].message.find("target file x doesn't exist."), std::string::npos);
}

TEST_F(LogTest, SecretsNeverReachSinks) {
    Log::AddSecret("0123456789abcdef");
    Log::Info("key=0123456789abcdef and again 0123456789abcdef");
    Log::Exception(ArgumentException("bad key 0123456789abcdef"));
    for (const auto& entry : capture->Entries())
        EXPECT_EQ(entry.message.find("0123456789abcdef"), std::string::npos) << entry.message;
    // Shows that lines were captured at all: the loop above would also pass on an empty capture.
    EXPECT_TRUE(capture->ContainsAnywhere("key=*** and again ***"));
}

TEST_F(LogTest, DisabledLogEmitsNothing) {
    Log::SetEnabled(false);
    Log::Exception(ArgumentException("x"));
    // Switched on again before the check, because neither SetUp nor TearDown touches the switch.
    Log::SetEnabled(true);
    EXPECT_TRUE(capture->Entries().empty());
}

}  // namespace
}  // namespace Lumek
