#include "engine/platform/Files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <utility>

#include "engine/core/Exceptions.h"

namespace Lumek::Files {
namespace fs = std::filesystem;

bool Exists(const std::string& path) {
    // The system reads a path only up to a NUL, which would name another file.
    std::error_code error;
    return !path.empty() && path.find('\0') == std::string::npos && fs::is_regular_file(path, error);
}

namespace {

// A directory, pipe or device opens like a file but has no contents to read
// whole (a pipe without a writer would not even open), so each is refused
// before it is opened.
void CheckReadable(const std::string& path) {
    std::error_code error;
    const auto status = fs::status(path, error);
    if (error || !fs::exists(status) || fs::is_regular_file(status)) return;
    if (fs::is_directory(status)) throw IOException(path + " is a directory, not a file");
    throw IOException(path + " is not a regular file (a pipe, socket or device)");
}

// Creates a new file beside `path` under a name no other writer holds: the
// name is random and the file is made exclusively, so two writers of one
// path (in one process or in several) never share their temporary file.
std::pair<int, std::string> CreateTemporaryBeside(const std::string& path) {
    static std::random_device seed;
    static std::mt19937_64 random(seed());
    static std::mutex mutex;
    for (int attempt = 0;; ++attempt) {
        std::uint64_t token;
        {
            std::lock_guard lock(mutex);
            token = random();
        }
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".%016llx.part", static_cast<unsigned long long>(token));
        std::string temporary = path + suffix;
        const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (file >= 0) return {file, std::move(temporary)};
        if (errno != EEXIST || attempt >= 16) throw IOException("Cannot create " + path + ": " + std::strerror(errno));
    }
}

bool WriteWhole(int file, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(file, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

// The system reads a path only up to a NUL and would open or write the file
// named up to it instead.
void RefuseNul(const char* what, const std::string& path) {
    if (path.find('\0') != std::string::npos)
        throw IOException(what + Shown(path) + ": a path cannot hold a NUL character");
}

}  // namespace

std::vector<std::uint8_t> ReadAllBytes(const std::string& path) {
    RefuseNul("Cannot open ", path);
    CheckReadable(path);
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

std::string Shown(const std::string& path) {
    std::string shown;
    for (const char c : path) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
    return shown;
}

void WriteAllBytesAtomic(const std::string& path, std::span<const std::uint8_t> bytes) {
    RefuseNul("Cannot write ", path);
    const auto [file, temporary] = CreateTemporaryBeside(path);
    const bool written = WriteWhole(file, bytes);
    const int writeErrno = errno;
    const bool closed = ::close(file) == 0;
    if (!written || !closed) {
        const int failure = written ? errno : writeErrno;
        ::unlink(temporary.c_str());
        throw IOException("Cannot write " + path + ": " + std::strerror(failure));
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int renameErrno = errno;
        ::unlink(temporary.c_str());
        throw IOException("Cannot replace " + path + ": " + std::strerror(renameErrno));
    }
}

bool SameFile(const std::string& first, const std::string& second) {
    std::error_code error;
    return fs::equivalent(first, second, error) && !error;
}

std::string Combine(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    return (fs::path(directory) / name).string();
}

}  // namespace Lumek::Files
