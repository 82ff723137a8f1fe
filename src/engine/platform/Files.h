#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Lumek::Files {

// Whole-file access; failures are IOException / FileNotFoundException naming
// the path. A path holding a NUL names no file.
bool Exists(const std::string& path);
// A directory, pipe, socket or device is refused with an IOException saying
// so, as is a path holding a NUL.
std::vector<std::uint8_t> ReadAllBytes(const std::string& path);
// Writes the whole file under a new, unique temporary name beside it, then
// renames it over `path`, so that no reader ever sees a half-written file and
// concurrent writers of one path never touch each other's data (the last
// rename wins) nor any other file. A path holding a NUL is refused.
void WriteAllBytesAtomic(const std::string& path, std::span<const std::uint8_t> bytes);
// The path as a message shows it: a NUL, which would end the message's text, as \0.
std::string Shown(const std::string& path);
// Whether both paths name one existing file (through links or other spellings).
bool SameFile(const std::string& first, const std::string& second);
std::string Combine(const std::string& directory, const std::string& name);
// Files larger than this are refused before reading.
inline constexpr std::uint64_t MaxFileSize = 1ull << 30;

}  // namespace Lumek::Files
