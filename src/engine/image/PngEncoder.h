#pragma once

#include "engine/image/Image.h"
#include "engine/image/PngRowFilter.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

struct libdeflate_compressor;

namespace Lumek {

// A fast PNG writer for rendered frames: 8-bit RGBA (colour type 6), rows
// filtered per row by PngRowFilter, one IDAT chunk holding a zlib stream from
// libdeflate. The object keeps its compressor and scratch buffers between
// calls, so a worker thread reuses one encoder for all its frames; it is not
// safe to share one encoder between threads.
class PngEncoder {
public:
    // Measured on avatar frames (docs/images.md): level 2 keeps files within
    // 1.13x of libpng's for about 10% more time than level 1, whose files
    // reach 1.19x.
    static constexpr int DefaultCompressionLevel = 2;

    explicit PngEncoder(int compressionLevel = DefaultCompressionLevel);
    ~PngEncoder();
    PngEncoder(PngEncoder&&) noexcept;
    PngEncoder& operator=(PngEncoder&&) noexcept;
    PngEncoder(const PngEncoder&) = delete;
    PngEncoder& operator=(const PngEncoder&) = delete;

    // The complete PNG file. Throws ImageError for an image that is empty,
    // past the picture limits, or whose buffer size does not match its size.
    std::vector<std::uint8_t> Encode(const Image& image);
    // The zlib stream of the picture's filtered rows: the data of its IDAT
    // chunk (or of an animation frame's fdAT chunks). Valid until the next
    // call. Throws as Encode does.
    std::span<const std::uint8_t> Deflate(const Image& image);

private:
    // Room for the compressed data of a 512x512 avatar frame, several times over.
    static constexpr std::size_t MinFirstTryBytes = 256u << 10;

    // Compresses the filtered rows into the first `room` bytes of the
    // buffer (grown to hold them); 0 when the data does not fit.
    std::size_t CompressInto(std::size_t room);

    struct CompressorDeleter {
        void operator()(libdeflate_compressor* compressor) const;
    };

    std::unique_ptr<libdeflate_compressor, CompressorDeleter> _compressor;
    PngRowFilter _rowFilter;
    std::vector<std::uint8_t> _zeroRow;
    std::vector<std::uint8_t> _filtered;
    std::vector<std::uint8_t> _compressed;
};

} // namespace Lumek
