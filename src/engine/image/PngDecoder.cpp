#include "engine/image/PngDecoder.h"

#include "engine/image/ImageError.h"
#include "engine/image/ImageLimits.h"

#include <spng.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>

namespace Lumek {

namespace {

constexpr std::array<std::uint8_t, 8> PngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Ancillary chunks (text, ICC profiles, ...) are not used by the player; these
// bounds keep a file full of them from costing more than a few megabytes.
constexpr std::size_t MaxAncillaryChunkBytes = 4 * 1024 * 1024;
constexpr std::size_t MaxAncillaryCacheBytes = 16 * 1024 * 1024;

struct ContextDeleter {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

[[noreturn]] void Fail(int code)
{
    throw ImageError(std::string("PNG: ") + spng_strerror(code));
}

void Check(int code)
{
    if (code != 0)
        Fail(code);
}

std::uint32_t ReadBigEndian32(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    return std::uint32_t{bytes[offset]} << 24 | std::uint32_t{bytes[offset + 1]} << 16
        | std::uint32_t{bytes[offset + 2]} << 8 | std::uint32_t{bytes[offset + 3]};
}

spng_ihdr ReadHeader(spng_ctx* context, std::span<const std::uint8_t> bytes)
{
    spng_ihdr header{};
    const int code = spng_get_ihdr(context, &header);
    if ((code == SPNG_EUSER_WIDTH || code == SPNG_EUSER_HEIGHT) && bytes.size() >= 24) {
        // The header chunk has been read and checked by now, so its width and
        // height sit right after the signature and the chunk's length and type.
        CheckImageSize("PNG", ReadBigEndian32(bytes, 16), ReadBigEndian32(bytes, 20));
    }
    Check(code);
    CheckImageSize("PNG", header.width, header.height);
    return header;
}

} // namespace

bool IsPng(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= PngSignature.size() && std::equal(PngSignature.begin(), PngSignature.end(), bytes.begin());
}

Image DecodePng(std::span<const std::uint8_t> bytes)
{
    std::unique_ptr<spng_ctx, ContextDeleter> context(spng_ctx_new(0));
    if (!context)
        throw ImageError("PNG: out of memory creating the decoder");
    spng_ctx* png = context.get();
    Check(spng_set_image_limits(png, MaxImageDimension, MaxImageDimension));
    Check(spng_set_chunk_limits(png, MaxAncillaryChunkBytes, MaxAncillaryCacheBytes));
    Check(spng_set_png_buffer(png, bytes.data(), bytes.size()));

    const spng_ihdr header = ReadHeader(png, bytes);
    std::size_t size = 0;
    Check(spng_decoded_image_size(png, SPNG_FMT_RGBA8, &size));

    Image image;
    image.width = static_cast<int>(header.width);
    image.height = static_cast<int>(header.height);
    image.rgba.resize(size);
    Check(spng_decode_image(png, image.rgba.data(), image.rgba.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS));
    // Reading on to the end marker turns a file cut off after its pixel data
    // into an error rather than a silently accepted picture.
    Check(spng_decode_chunks(png));
    return image;
}

} // namespace Lumek
