#include "engine/image/PngEncoder.h"

#include "engine/image/ImageError.h"
#include "engine/image/ImageLimits.h"

#include <libdeflate.h>

#include <array>
#include <string>

namespace Lumek {

namespace {

constexpr std::array<std::uint8_t, 8> PngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::size_t HeaderDataSize = 13;
// Length, type and CRC around each chunk's data.
constexpr std::size_t ChunkOverhead = 12;

void AppendBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value >> 24));
    out.push_back(static_cast<std::uint8_t>(value >> 16));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

void AppendChunk(std::vector<std::uint8_t>& out, const char (&type)[5], const std::uint8_t* data, std::size_t size)
{
    AppendBigEndian32(out, static_cast<std::uint32_t>(size));
    const std::size_t typeStart = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    // The CRC covers the chunk type and data.
    AppendBigEndian32(out, libdeflate_crc32(0, out.data() + typeStart, 4 + size));
}

std::vector<std::uint8_t> HeaderData(const Image& image)
{
    std::vector<std::uint8_t> header;
    AppendBigEndian32(header, static_cast<std::uint32_t>(image.width));
    AppendBigEndian32(header, static_cast<std::uint32_t>(image.height));
    // 8 bits per sample, colour type 6 (RGBA), deflate, adaptive filtering, no interlace.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    return header;
}

} // namespace

void PngEncoder::CompressorDeleter::operator()(libdeflate_compressor* compressor) const
{
    libdeflate_free_compressor(compressor);
}

PngEncoder::PngEncoder(int compressionLevel)
    : _compressor(libdeflate_alloc_compressor(compressionLevel))
{
    if (!_compressor)
        throw ImageError("PNG: cannot create a compressor at level " + std::to_string(compressionLevel)
                         + " (levels 0 to 12)");
}

PngEncoder::~PngEncoder() = default;
PngEncoder::PngEncoder(PngEncoder&&) noexcept = default;
PngEncoder& PngEncoder::operator=(PngEncoder&&) noexcept = default;

std::vector<std::uint8_t> PngEncoder::Encode(const Image& image)
{
    CheckEncodable("PNG", image);
    const std::size_t rowSize = static_cast<std::size_t>(image.width) * 4;
    const std::size_t height = static_cast<std::size_t>(image.height);

    _zeroRow.assign(rowSize, 0);
    _filtered.resize(height * (rowSize + 1));
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* row = image.rgba.data() + y * rowSize;
        const std::uint8_t* previous = y == 0 ? _zeroRow.data() : row - rowSize;
        _rowFilter.Filter({row, rowSize}, {previous, rowSize}, {_filtered.data() + y * (rowSize + 1), rowSize + 1});
    }

    _compressed.resize(libdeflate_zlib_compress_bound(_compressor.get(), _filtered.size()));
    const std::size_t compressedSize = libdeflate_zlib_compress(_compressor.get(), _filtered.data(), _filtered.size(),
                                                                _compressed.data(), _compressed.size());
    if (compressedSize == 0)
        throw ImageError("PNG: compressed data did not fit its bound");

    std::vector<std::uint8_t> png;
    png.reserve(PngSignature.size() + 3 * ChunkOverhead + HeaderDataSize + compressedSize);
    png.insert(png.end(), PngSignature.begin(), PngSignature.end());
    const std::vector<std::uint8_t> header = HeaderData(image);
    AppendChunk(png, "IHDR", header.data(), header.size());
    AppendChunk(png, "IDAT", _compressed.data(), compressedSize);
    AppendChunk(png, "IEND", nullptr, 0);
    return png;
}

} // namespace Lumek
