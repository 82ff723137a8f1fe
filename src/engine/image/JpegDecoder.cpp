#include "engine/image/JpegDecoder.h"

#include "engine/image/ImageError.h"
#include "engine/image/ImageLimits.h"

#include <turbojpeg.h>

#include <memory>
#include <string>

namespace Lumek {

namespace {

struct HandleDeleter {
    void operator()(void* handle) const { tjDestroy(handle); }
};

using Handle = std::unique_ptr<void, HandleDeleter>;

[[noreturn]] void Fail(tjhandle handle)
{
    throw ImageError(std::string("JPEG: ") + tjGetErrorStr2(handle));
}

} // namespace

bool IsJpeg(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff;
}

Image DecodeJpeg(std::span<const std::uint8_t> bytes)
{
    Handle handle(tjInitDecompress());
    if (!handle)
        throw ImageError(std::string("JPEG: cannot create the decoder: ") + tjGetErrorStr2(nullptr));
    tjhandle jpeg = handle.get();

    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colorspace = 0;
    if (tjDecompressHeader3(jpeg, bytes.data(), bytes.size(), &width, &height, &subsampling, &colorspace) != 0)
        Fail(jpeg);
    CheckImageSize("JPEG", static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height));

    Image image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    // Warnings (premature end of data, corrupt entropy data) stop the decode so
    // a damaged file is refused instead of shown half grey; the scan limit
    // bounds the work a crafted progressive file can ask for.
    const int flags = TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;
    if (tjDecompress2(jpeg, bytes.data(), bytes.size(), image.rgba.data(), width, 0, height, TJPF_RGBA, flags) != 0)
        Fail(jpeg);
    return image;
}

} // namespace Lumek
