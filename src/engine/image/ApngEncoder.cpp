/*
 * Builds an animated PNG in memory. Each added frame is compared with the one before, cut down to
 * the changed rectangle and appended as finished chunks to a buffer. The header part is made only
 * at the end, because it holds the frame count and has to stand before the frames. Frames must
 * therefore be added in display order, and at least one is needed.
 */
#include "engine/image/ApngEncoder.h"

#include "engine/image/ImageError.h"
#include "engine/image/ImageLimits.h"
#include "engine/image/PixelBox.h"
#include "engine/image/PngChunks.h"

#include <string>

namespace Lumek {

namespace {

constexpr std::uint8_t DisposeNone = 0;
constexpr std::uint8_t BlendSource = 0;

} // namespace

ApngEncoder::ApngEncoder(int width, int height)
    : _width(width), _height(height)
{
    CheckImageSize("APNG", static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height));
}

void ApngEncoder::Add(const Image& frame, int durationMs)
{
    CheckEncodable("APNG", frame);
    if (frame.width != _width || frame.height != _height)
        throw ImageError("APNG: a frame of " + std::to_string(frame.width) + "x" + std::to_string(frame.height)
                         + " on a canvas of " + std::to_string(_width) + "x" + std::to_string(_height));
    if (durationMs < 1 || durationMs > 65535)
        throw ImageError("APNG: a frame duration of " + std::to_string(durationMs) + " ms");

    const bool first = _frames == 0;
    // The first frame always covers the full canvas, as it is also the still picture that viewers
    // without animation support show.
    PixelBox box{0, 0, _width, _height};
    if (!first) {
        box = ChangedBounds(_previous, frame);
        // A frame equal to the one before still needs a rectangle of its own.
        if (box.Empty())
            box = {0, 0, 1, 1};
    }

    std::vector<std::uint8_t> control;
    // Taken in file order without gaps: the first frame uses 0 for its fcTL, the second 1 for fcTL
    // and 2 for fdAT, the third 3 and 4.
    AppendBigEndian32(control, _sequence++);
    AppendBigEndian32(control, static_cast<std::uint32_t>(box.width));
    AppendBigEndian32(control, static_cast<std::uint32_t>(box.height));
    AppendBigEndian32(control, static_cast<std::uint32_t>(box.x));
    AppendBigEndian32(control, static_cast<std::uint32_t>(box.y));
    // The duration check above keeps this within 16 bits; 40 ms is stored as 40/1000.
    AppendBigEndian16(control, static_cast<std::uint16_t>(durationMs));  // delay numerator
    AppendBigEndian16(control, 1000);                                     // delay denominator: milliseconds
    control.push_back(DisposeNone);
    control.push_back(BlendSource);
    AppendPngChunk(_frameChunks, "fcTL", control);

    if (first) {
        AppendPngChunk(_frameChunks, "IDAT", _png.Deflate(frame));
    } else {
        const std::span<const std::uint8_t> data = _png.Deflate(Crop(frame, box));
        std::vector<std::uint8_t> frameData;
        frameData.reserve(4 + data.size());
        // Unlike IDAT, fdAT starts with a sequence number, hence the 4 extra bytes reserved.
        AppendBigEndian32(frameData, _sequence++);
        frameData.insert(frameData.end(), data.begin(), data.end());
        AppendPngChunk(_frameChunks, "fdAT", frameData);
    }
    // The whole frame is kept, not the crop, since the next comparison covers the full canvas.
    _previous = frame;
    ++_frames;
}

std::vector<std::uint8_t> ApngEncoder::Finish()
{
    if (_frames == 0)
        throw ImageError("APNG: an animation needs at least one frame");
    std::vector<std::uint8_t> png(PngSignature.begin(), PngSignature.end());
    AppendPngChunk(png, "IHDR", PngHeaderData(_width, _height));
    std::vector<std::uint8_t> animation;
    AppendBigEndian32(animation, _frames);
    AppendBigEndian32(animation, 0);  // plays: for ever
    AppendPngChunk(png, "acTL", animation);
    png.insert(png.end(), _frameChunks.begin(), _frameChunks.end());
    AppendPngChunk(png, "IEND", {});
    _frameChunks.clear();
    return png;
}

} // namespace Lumek
