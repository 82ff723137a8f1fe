#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Lumek {

// The pieces of a PNG file that the still and the animated writers share.
inline constexpr std::array<std::uint8_t, 8> PngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Length, type and CRC around each chunk's data.
inline constexpr std::size_t PngChunkOverhead = 12;

void AppendBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t value);
void AppendBigEndian16(std::vector<std::uint8_t>& out, std::uint16_t value);
// Appends one chunk: length, the four-letter type, the data and the CRC of type and data.
void AppendPngChunk(std::vector<std::uint8_t>& out, const char (&type)[5], std::span<const std::uint8_t> data);
// The IHDR data of an 8-bit RGBA picture without interlacing.
std::vector<std::uint8_t> PngHeaderData(int width, int height);

} // namespace Lumek
