/*
 * Encodes equally sized frames into one animated WebP file held in memory. The constructor checks
 * the canvas and quality, fills the one configuration that all frames share and creates the
 * libwebp encoder, which the destructor deletes. Add hands over a frame with its start time, kept
 * as a running sum of durations, and Finish closes the timeline and returns the assembled bytes.
 */
#include "engine/image/WebPAnimationEncoder.h"

#include "engine/image/ImageError.h"
#include "engine/image/ImageLimits.h"

#include <webp/mux.h>

#include <string>

namespace Lumek {

namespace {

// The largest canvas side a WebP file can hold.
constexpr int MaxWebPDimension = 16383;

} // namespace

WebPAnimationEncoder::WebPAnimationEncoder(int width, int height, std::optional<int> quality)
    : _width(width), _height(height)
{
    CheckImageSize("WebP", static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height));
    if (width > MaxWebPDimension || height > MaxWebPDimension)
        throw ImageError("WebP: a canvas of " + std::to_string(width) + "x" + std::to_string(height)
                         + " is past the format's limit of " + std::to_string(MaxWebPDimension) + " a side");
    if (quality && (*quality < 0 || *quality > 100))
        throw ImageError("WebP: quality " + std::to_string(*quality) + " is outside 0 to 100");
    if (!WebPConfigInit(&_config))
        throw ImageError("WebP: the library does not match its headers");
    if (quality) {
        _config.lossless = 0;
        _config.quality = static_cast<float>(*quality);
        _config.method = LossyMethod;
    } else {
        _config.lossless = 1;
        _config.method = LosslessMethod;
        // Pixels are kept as given, also under full transparency.
        _config.exact = 1;
    }
    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options))
        throw ImageError("WebP: the library does not match its headers");
    options.anim_params.loop_count = 0;  // for ever
    options.anim_params.bgcolor = 0;     // transparent
    // Created last, so the checks above can throw with nothing to release; the destructor does not
    // run for a constructor that throws.
    _encoder = WebPAnimEncoderNew(width, height, &options);
    if (!_encoder)
        throw ImageError("WebP: cannot create an animation encoder");
}

WebPAnimationEncoder::~WebPAnimationEncoder() { WebPAnimEncoderDelete(_encoder); }

void WebPAnimationEncoder::Fail(const char* what) const
{
    // The encoder owns its error text, so it is copied into the exception while the encoder still
    // exists.
    throw ImageError(std::string("WebP: ") + what + ": " + WebPAnimEncoderGetError(_encoder));
}

void WebPAnimationEncoder::Add(const Image& frame, int durationMs)
{
    CheckEncodable("WebP", frame);
    if (frame.width != _width || frame.height != _height)
        throw ImageError("WebP: a frame of " + std::to_string(frame.width) + "x" + std::to_string(frame.height)
                         + " on a canvas of " + std::to_string(_width) + "x" + std::to_string(_height));
    WebPPicture picture;
    if (!WebPPictureInit(&picture))
        throw ImageError("WebP: the library does not match its headers");
    // Makes the import keep ARGB samples; converting to YUV here would already lose colour before
    // lossless coding.
    picture.use_argb = 1;
    picture.width = frame.width;
    picture.height = frame.height;
    if (!WebPPictureImportRGBA(&picture, frame.rgba.data(), frame.width * 4)) {
        WebPPictureFree(&picture);
        throw ImageError("WebP: out of memory for a frame");
    }
    // The result is kept so that the picture is freed before Fail throws. The time passed is the
    // frame's start, not its duration.
    const bool added = WebPAnimEncoderAdd(_encoder, &picture, _timestampMs, &_config);
    WebPPictureFree(&picture);
    if (!added)
        Fail("cannot add a frame");
    // Frames of 40 and 60 ms start at 0 and 40, and the sum of 100 becomes the end time that
    // Finish passes.
    _timestampMs += durationMs;
    ++_frames;
}

std::vector<std::uint8_t> WebPAnimationEncoder::Finish()
{
    if (_frames == 0)
        throw ImageError("WebP: an animation needs at least one frame");
    // The closing call gives the last frame its duration.
    if (!WebPAnimEncoderAdd(_encoder, nullptr, _timestampMs, nullptr))
        Fail("cannot end the animation");
    WebPData data;
    WebPDataInit(&data);
    if (!WebPAnimEncoderAssemble(_encoder, &data))
        Fail("cannot assemble the file");
    // The library owns the assembled buffer, so the bytes are copied out before WebPDataClear
    // frees it.
    std::vector<std::uint8_t> file(data.bytes, data.bytes + data.size);
    WebPDataClear(&data);
    return file;
}

} // namespace Lumek
