#pragma once
#include <filesystem>
#include <random>
#include <string>

namespace LumekAvatar::Testing {

// A folder of its own under the temporary directory (test programs run side
// by side), removed with everything in it when the object goes.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& prefix)
        : _path(std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(std::random_device{}()))) {
        std::filesystem::create_directories(_path);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

}  // namespace LumekAvatar::Testing
