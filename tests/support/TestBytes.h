#pragma once
// Byte fixtures for tests of every layer (header only, so the bottom layers'
// suites can use it without linking the engine).
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace Lumek::Testing {

using Bytes = std::vector<std::uint8_t>;

// `size` bytes from a seeded generator: the same bytes on every run.
inline Bytes RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random());
    return bytes;
}

inline Bytes TextBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

}  // namespace Lumek::Testing
