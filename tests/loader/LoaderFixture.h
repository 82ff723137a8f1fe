#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/LogSink.h"

namespace LumekAvatar::Testing {

// Each test gets its own resource directory (a fresh temporary folder set as
// ResourceLoader::ResourceDirectory), no key, and a log that captures every
// line at information level and above.
class LoaderFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes `bytes` as `name` inside the resource directory and returns the
    // full path.
    std::string WriteFile(const std::string& name, std::span<const std::uint8_t> bytes) const;
    std::string WriteText(const std::string& name, const std::string& text) const;

    // The messages of the captured lines of one type, in order.
    std::vector<std::string> Lines(Lumek::LogType type = Lumek::LogType::Log) const;
    // Every captured message, whatever its type.
    std::vector<std::string> AllMessages() const;

    std::string directory;
    std::shared_ptr<Lumek::CaptureLogSink> capture = std::make_shared<Lumek::CaptureLogSink>();
};

std::vector<std::uint8_t> Bytes(const std::string& text);

// Whether `load` fails with a Failure whose message is `message`.
template <class Failure, class Load>
::testing::AssertionResult FailsWith(Load&& load, const std::string& message) {
    try {
        load();
    } catch (const Failure& failure) {
        if (failure.what() == message) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "failed with \"" << failure.what() << "\"";
    } catch (const std::exception& other) {
        return ::testing::AssertionFailure() << "failed otherwise: " << other.what();
    }
    return ::testing::AssertionFailure() << "did not fail";
}

}  // namespace LumekAvatar::Testing
