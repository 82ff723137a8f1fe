/*
 * Gives each test a temporary folder and a capturing log, and points the loader's static settings
 * at them. SetUp must run before the write helpers, which build their paths from `directory`. The
 * line helpers read whatever the sink has captured so far. TearDown resets the loader's settings
 * because they are static and would otherwise carry over to the next test in the process.
 */
#include "loader/LoaderFixture.h"

#include <fstream>
#include <random>

#include "loader/ResourceLoader.h"

namespace LumekAvatar::Testing {
namespace fs = std::filesystem;

void LoaderFixture::SetUp() {
    std::random_device random;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const fs::path folder = fs::temp_directory_path() /
                            ("loader-" + std::string(test->name()) + "-" + std::to_string(random()));
    fs::create_directories(folder);
    directory = folder.string();
    ResourceLoader::ResourceDirectory = directory;
    ResourceLoader::decryptionKey = std::nullopt;
    Lumek::Log::ClearSinks();
    Lumek::Log::AddSink(capture);
    Lumek::Log::SetFilter(Lumek::LogType::Log);
}

void LoaderFixture::TearDown() {
    Lumek::Log::RemoveSink(capture);
    ResourceLoader::ResourceDirectory = std::nullopt;
    ResourceLoader::decryptionKey = std::nullopt;
    // The error_code overload reports a failed removal without throwing, so it cannot fail a
    // finished test.
    std::error_code ignored;
    fs::remove_all(directory, ignored);
}

std::string LoaderFixture::WriteFile(const std::string& name, std::span<const std::uint8_t> bytes) const {
    const fs::path path = fs::path(directory) / name;
    // `name` may hold subfolders, such as sub/a.json; ofstream creates none, so they are made
    // first.
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream in a failed state, so it throws here too.
    if (!out) throw std::runtime_error("cannot write the fixture file " + path.string());
    return path.string();
}

std::string LoaderFixture::WriteText(const std::string& name, const std::string& text) const {
    return WriteFile(name, Bytes(text));
}

std::vector<std::string> LoaderFixture::Lines(Lumek::LogType type) const {
    std::vector<std::string> lines;
    for (const auto& entry : capture->Entries())
        if (entry.type == type) lines.push_back(entry.message);
    return lines;
}

std::vector<std::string> LoaderFixture::AllMessages() const {
    std::vector<std::string> messages;
    for (const auto& entry : capture->Entries()) messages.push_back(entry.message);
    return messages;
}

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace LumekAvatar::Testing
