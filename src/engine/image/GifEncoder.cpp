/*
 * Streams an animated GIF through giflib into a byte vector owned by the encoder. The constructor
 * writes the header and the loop extension; each added frame is reduced to one-bit alpha, given
 * its own palette, mapped to indices and written with its delay. Finishing closes the giflib
 * handle and hands the bytes over. A null handle marks a finished encoder, which refuses further
 * frames, and the running time in milliseconds keeps rounded delays from drifting.
 */
#include "engine/image/GifEncoder.h"

#include "engine/image/ImageError.h"
#include "engine/image/ImageLimits.h"

#include <gif_lib.h>
#include <libimagequant.h>
#if LUMEK_OPENMP
#include <omp.h>
#endif

#include <memory>
#include <string>
#include <utility>

namespace Lumek {

namespace {

struct LiqAttrDeleter {
    void operator()(liq_attr* attr) const { liq_attr_destroy(attr); }
};
struct LiqImageDeleter {
    void operator()(liq_image* image) const { liq_image_destroy(image); }
};
struct LiqResultDeleter {
    void operator()(liq_result* result) const { liq_result_destroy(result); }
};
struct ColorMapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

// The application extension that makes browsers loop the animation for ever.
void PutLoopForEver(GifFileType* gif)
{
    static const GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType loop[] = {1, 0, 0};  // sub-block 1: loop count 0
    EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
    EGifPutExtensionBlock(gif, sizeof application, application);
    EGifPutExtensionBlock(gif, sizeof loop, loop);
    EGifPutExtensionTrailer(gif);
}

// Colour tables hold a power of two entries, at least 2: a count of 0 or 1 gives 2, 5 gives 8 and
// 256 stays 256.
int ColorMapSize(unsigned colours)
{
    int size = 2;
    while (static_cast<unsigned>(size) < colours)
        size *= 2;
    return size;
}

} // namespace

GifEncoder::GifEncoder(int width, int height)
    : _width(width), _height(height)
{
    CheckImageSize("GIF", static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height));
    int error = 0;
    // giflib keeps this pointer as UserData for the callback, so the encoder must stay at the same
    // address while the handle is open.
    _gif = EGifOpen(this, &GifEncoder::Write, &error);
    if (!_gif)
        Fail("cannot start a file", error);
    // Selects GIF89a, which extension blocks require. It has to come before the screen descriptor,
    // because the version is written with it.
    EGifSetGifVersion(_gif, true);
    if (EGifPutScreenDesc(_gif, width, height, 8, 0, nullptr) != GIF_OK)
        Fail("cannot write the screen descriptor", _gif->Error);
    PutLoopForEver(_gif);
}

GifEncoder::~GifEncoder()
{
    // Runs only when the animation was not finished. Closing may still write through the callback,
    // which works because the members outlive this body.
    if (_gif)
        EGifCloseFile(_gif, nullptr);
}

// Output callback for giflib; returning the full size reports that every byte was taken.
int GifEncoder::Write(GifFileType* gif, const std::uint8_t* bytes, int size)
{
    auto* self = static_cast<GifEncoder*>(gif->UserData);
    self->_file.insert(self->_file.end(), bytes, bytes + size);
    return size;
}

void GifEncoder::Fail(const char* what, int error) const
{
    const char* reason = GifErrorString(error);
    throw ImageError(std::string("GIF: ") + what + ": " + (reason ? reason : "unknown error"));
}

// Rounds the start and end times, not the duration, so errors do not add up. Two 15 ms frames get
// 2 and 1: 15 rounds to 2 and 30 to 3. A 4 ms frame starting at 0 gets 0.
int GifEncoder::DelayCentiseconds(long long startMs, int durationMs)
{
    const auto rounded = [](long long ms) { return (ms + 5) / 10; };
    return static_cast<int>(rounded(startMs + durationMs) - rounded(startMs));
}

void GifEncoder::Add(const Image& frame, int durationMs)
{
    CheckEncodable("GIF", frame);
    if (frame.width != _width || frame.height != _height)
        throw ImageError("GIF: a frame of " + std::to_string(frame.width) + "x" + std::to_string(frame.height)
                         + " on a canvas of " + std::to_string(_width) + "x" + std::to_string(_height));
    if (!_gif)
        throw ImageError("GIF: the animation is finished");

    // One-bit alpha before quantizing, so the palette holds only colours that are drawn.
    std::vector<std::uint8_t> pixels = frame.rgba;
    // Alpha 127 becomes (0, 0, 0, 0) and 128 becomes 255. Clearing the colour as well makes
    // transparent pixels identical, so they don't use up several palette entries.
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        if (pixels[i + 3] < AlphaThreshold)
            pixels[i] = pixels[i + 1] = pixels[i + 2] = pixels[i + 3] = 0;
        else
            pixels[i + 3] = 255;
    }

#if LUMEK_OPENMP
    // libimagequant would start a team of threads per frame on top of the
    // export's own workers; their spinning slowed a three-entry run fivefold.
    omp_set_num_threads(1);
#endif
    std::unique_ptr<liq_attr, LiqAttrDeleter> attr(liq_attr_create());
    if (!attr)
        throw ImageError("GIF: cannot create a quantizer");
    liq_set_max_colors(attr.get(), 256);
    // The image refers to the pixel buffer without copying it, so the buffer must stay alive and
    // unchanged until the remapping is done.
    std::unique_ptr<liq_image, LiqImageDeleter> image(
        liq_image_create_rgba(attr.get(), pixels.data(), _width, _height, 0));
    liq_result* quantized = nullptr;
    if (!image || liq_image_quantize(image.get(), attr.get(), &quantized) != LIQ_OK)
        throw ImageError("GIF: cannot find a palette for a frame");
    std::unique_ptr<liq_result, LiqResultDeleter> result(quantized);
    liq_set_dithering_level(result.get(), 0.0f);
    std::vector<GifPixelType> indices(static_cast<std::size_t>(_width) * _height);
    if (liq_write_remapped_image(result.get(), image.get(), indices.data(), indices.size()) != LIQ_OK)
        throw ImageError("GIF: cannot map a frame to its palette");
    // Fetched after remapping, which may still adjust the palette. The result object owns it, so
    // it must outlive the loop below.
    const liq_palette* palette = liq_get_palette(result.get());

    // Entries past the palette's count stay black and are not used by any index; 5 colours leave 3
    // such entries.
    std::vector<GifColorType> colours(static_cast<std::size_t>(ColorMapSize(palette->count)));
    int transparent = NO_TRANSPARENT_COLOR;
    for (unsigned i = 0; i < palette->count; ++i) {
        colours[i] = {palette->entries[i].r, palette->entries[i].g, palette->entries[i].b};
        if (palette->entries[i].a == 0)
            transparent = static_cast<int>(i);
    }
    std::unique_ptr<ColorMapObject, ColorMapDeleter> map(
        GifMakeMapObject(static_cast<int>(colours.size()), colours.data()));
    if (!map)
        throw ImageError("GIF: out of memory for a palette");

    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_BACKGROUND;
    control.UserInputFlag = false;
    control.DelayTime = DelayCentiseconds(_elapsedMs, durationMs);
    control.TransparentColor = transparent;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    // The graphics control extension applies to the image that follows it, so it must precede the
    // image descriptor.
    if (EGifPutExtension(_gif, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) != GIF_OK
        || EGifPutImageDesc(_gif, 0, 0, _width, _height, false, map.get()) != GIF_OK)
        Fail("cannot write a frame", _gif->Error);
    for (int y = 0; y < _height; ++y)
        if (EGifPutLine(_gif, indices.data() + static_cast<std::size_t>(y) * _width, _width) != GIF_OK)
            Fail("cannot write a frame", _gif->Error);
    // Advanced only after the frame is written, since the delay above needs the frame's start
    // time.
    _elapsedMs += durationMs;
    ++_frames;
}

std::vector<std::uint8_t> GifEncoder::Finish()
{
    if (_frames == 0)
        throw ImageError("GIF: an animation needs at least one frame");
    int error = 0;
    // Clearing the member first keeps the destructor from closing the handle again, even when the
    // close fails and throws.
    GifFileType* gif = std::exchange(_gif, nullptr);
    if (EGifCloseFile(gif, &error) != GIF_OK)
        Fail("cannot end the file", error);
    // Must follow the close, which appends the GIF trailer to this buffer.
    return std::move(_file);
}

} // namespace Lumek
