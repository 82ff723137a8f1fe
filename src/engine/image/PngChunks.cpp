/*
 * Builds the byte-level pieces of a PNG file by appending to a vector, most significant byte first
 * as the format requires. The chunk writer relies on the 32-bit writer for length and checksum,
 * and the header function returns bare data that still has to be wrapped in a chunk.
 */
#include "engine/image/PngChunks.h"

#include <libdeflate.h>

namespace Lumek {

void AppendBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value >> 24));
    out.push_back(static_cast<std::uint8_t>(value >> 16));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

void AppendBigEndian16(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

void AppendPngChunk(std::vector<std::uint8_t>& out, const char (&type)[5], std::span<const std::uint8_t> data)
{
    AppendBigEndian32(out, static_cast<std::uint32_t>(data.size()));
    // Kept as an index because the inserts below may move the vector's memory. The CRC starts
    // here, so it leaves out the length field.
    const std::size_t typeStart = out.size();
    // Copies four characters, leaving out the literal's terminating zero.
    out.insert(out.end(), type, type + 4);
    if (!data.empty())
        out.insert(out.end(), data.begin(), data.end());
    AppendBigEndian32(out, libdeflate_crc32(0, out.data() + typeStart, 4 + data.size()));
}

std::vector<std::uint8_t> PngHeaderData(int width, int height)
{
    std::vector<std::uint8_t> header;
    AppendBigEndian32(header, static_cast<std::uint32_t>(width));
    AppendBigEndian32(header, static_cast<std::uint32_t>(height));
    // 8 bits per sample, colour type 6 (RGBA), deflate, adaptive filtering, no interlace.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    return header;
}

} // namespace Lumek
