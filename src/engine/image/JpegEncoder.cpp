/*
 * Compresses the colour of a picture to JPEG bytes with TurboJPEG. The picture and the quality are
 * checked before a compressor is created, and a refusal or library failure throws ImageError; the
 * handle's owner frees it on those paths too.
 */
#include "engine/image/JpegEncoder.h"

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

} // namespace

std::vector<std::uint8_t> EncodeJpeg(const Image& image, int quality)
{
    CheckEncodable("JPEG", image);
    if (quality < 1 || quality > 100)
        throw ImageError("JPEG: quality " + std::to_string(quality) + " is outside 1 to 100");

    std::unique_ptr<void, HandleDeleter> handle(tjInitCompress());
    if (!handle)
        throw ImageError(std::string("JPEG: cannot create the encoder: ") + tjGetErrorStr2(nullptr));

    // A buffer of the worst-case size lets TurboJPEG write in place without reallocating.
    std::vector<std::uint8_t> jpeg(tjBufSize(image.width, image.height, TJSAMP_444));
    unsigned char* buffer = jpeg.data();
    // Holds the capacity going in and the bytes written coming out, hence the resize afterwards.
    // TJFLAG_NOREALLOC keeps TurboJPEG from replacing memory that the vector owns.
    unsigned long size = jpeg.size();
    if (tjCompress2(handle.get(), image.rgba.data(), image.width, 0, image.height, TJPF_RGBA, &buffer, &size,
                    TJSAMP_444, quality, TJFLAG_NOREALLOC)
        != 0)
        throw ImageError(std::string("JPEG: ") + tjGetErrorStr2(handle.get()));
    jpeg.resize(size);
    return jpeg;
}

} // namespace Lumek
