#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Lumek::Files {

// Whole-file access; failures are IOException / FileNotFoundException naming
// the path. A path holding a NUL names no file.
bool Exists(const std::string& path);
std::vector<std::uint8_t> ReadAllBytes(const std::string& path);
// Writes the whole file under a temporary name beside it, then renames it over
// `path`, so that no reader ever sees a half-written file.
void WriteAllBytesAtomic(const std::string& path, std::span<const std::uint8_t> bytes);
std::string Combine(const std::string& directory, const std::string& name);
// Files larger than this are refused before reading.
inline constexpr std::uint64_t MaxFileSize = 1ull << 30;

}  // namespace Lumek::Files
