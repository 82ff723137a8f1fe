#include "engine/platform/Files.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/core/Exceptions.h"

namespace Lumek::Files {
namespace fs = std::filesystem;

bool Exists(const std::string& path) {
    // The system reads a path only up to a NUL, which would name another file.
    std::error_code error;
    return !path.empty() && path.find('\0') == std::string::npos && fs::is_regular_file(path, error);
}

std::vector<std::uint8_t> ReadAllBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw IOException("Cannot open " + path + ": " + std::strerror(errno));
    in.seekg(0, std::ios::end);
    const auto size = static_cast<std::uint64_t>(in.tellg());
    if (size > MaxFileSize) throw IOException("File " + path + " is too large to read");
    in.seekg(0);
    std::vector<std::uint8_t> bytes(size);
    if (size && !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        throw IOException("Cannot read " + path);
    return bytes;
}

void WriteAllBytesAtomic(const std::string& path, std::span<const std::uint8_t> bytes) {
    static std::atomic<unsigned> counter{0};
    const std::string temporary = path + ".part" + std::to_string(counter++);
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) throw IOException("Cannot create " + path + ": " + std::strerror(errno));
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int savedErrno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::remove(temporary.c_str());
        throw IOException("Cannot write " + path + ": " + std::strerror(written ? errno : savedErrno));
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int renameErrno = errno;
        std::remove(temporary.c_str());
        throw IOException("Cannot replace " + path + ": " + std::strerror(renameErrno));
    }
}

std::string Combine(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    return (fs::path(directory) / name).string();
}

}  // namespace Lumek::Files
