#include "engine/image/PngEncoder.h"

#include "engine/image/ImageError.h"
#include "engine/image/ImageLimits.h"
#include "engine/image/PngChunks.h"

#include <libdeflate.h>

#include <algorithm>
#include <string>

namespace Lumek {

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

std::span<const std::uint8_t> PngEncoder::Deflate(const Image& image)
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

    // Frames compress to a small part of the bound, and a buffer kept at the
    // whole bound would stay resident in every encoder: the first try gets an
    // eighth of it (never less than a typical frame needs), and only data
    // that does not fit is compressed again into the whole bound. The bytes
    // do not depend on the room given.
    const std::size_t bound = libdeflate_zlib_compress_bound(_compressor.get(), _filtered.size());
    const std::size_t firstTry = std::min(bound, std::max({_compressed.size(), bound / 8, MinFirstTryBytes}));
    std::size_t compressedSize = CompressInto(firstTry);
    if (compressedSize == 0 && firstTry < bound) compressedSize = CompressInto(bound);
    if (compressedSize == 0)
        throw ImageError("PNG: compressed data did not fit its bound");
    return {_compressed.data(), compressedSize};
}

std::size_t PngEncoder::CompressInto(std::size_t room)
{
    if (_compressed.size() < room) _compressed.resize(room);
    return libdeflate_zlib_compress(_compressor.get(), _filtered.data(), _filtered.size(), _compressed.data(), room);
}

std::vector<std::uint8_t> PngEncoder::Encode(const Image& image)
{
    const std::span<const std::uint8_t> compressed = Deflate(image);
    std::vector<std::uint8_t> png(PngSignature.begin(), PngSignature.end());
    // Signature, three chunk frames, 13 bytes of header data and the stream: 1000 compressed bytes
    // make a file of 1057, reserved at once.
    png.reserve(PngSignature.size() + 3 * PngChunkOverhead + 13 + compressed.size());
    AppendPngChunk(png, "IHDR", PngHeaderData(image.width, image.height));
    AppendPngChunk(png, "IDAT", compressed);
    AppendPngChunk(png, "IEND", {});
    return png;
}

} // namespace Lumek
