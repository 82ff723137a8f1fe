/*
 * Turns the bytes of an animated WebP, GIF or APNG file into a DecodedAnimation. libwebp composes
 * its own frames; for GIF and APNG one canvas is kept, each frame's rectangle is drawn on it, a
 * copy is stored, and the frame's disposal is applied before the next one is drawn. APNG frames
 * are first wrapped as small PNG files for libspng. Errors are recorded as non-fatal test failures
 * and the frames gathered so far are returned, so the result can hold fewer frames than the file.
 */
#pragma once
// Readers of animated WebP, APNG and GIF files that share no code with the
// player's encoders: libwebp's demuxer and decoder, giflib's reader, and a
// walk of the APNG chunks whose frames libspng decodes. Each gives the frames
// as a viewer shows them, composed on the canvas (header only, so the bottom
// layers' suites can use it without linking the engine).
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <libdeflate.h>
#include <spng.h>
#include <webp/demux.h>

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "engine/image/Image.h"
#include "engine/image/PixelBox.h"

namespace Lumek::Testing {

// `frames` and `delaysMs` grow together, so index i means the same frame in both. Only DecodeApng
// fills `regions`; the other two readers leave it empty.
struct DecodedAnimation {
    int width = 0;
    int height = 0;
    int loopCount = -1;             // 0: for ever; -1: the file says nothing
    std::vector<Image> frames;      // the whole canvas after each frame is drawn
    std::vector<int> delaysMs;      // how long each frame shows
    std::vector<PixelBox> regions;  // APNG: the rectangle each frame's data covers
};

namespace AnimationDecoding {

// The first bytes are widened before the shift, because a byte promoted to int would overflow at
// << 24 when its top bit is set. The bytes 00 00 01 2C give 300.
inline std::uint32_t BigEndian32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

inline void PutBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The length field counts the data alone while the CRC covers type and data, so `start` is taken
// after the length is written. Empty data gives a chunk of 12 bytes.
inline void PutChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    PutBigEndian32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBigEndian32(out, libdeflate_crc32(0, out.data() + start, out.size() - start));
}

// libspng's reading of a PNG file; fails the test when libspng refuses it.
inline Image DecodeWithSpng(std::span<const std::uint8_t> png) {
    // Stays empty when the header is refused, which DecodeApng uses as its sign to stop. When only
    // the pixel data is bad, the image keeps its full size.
    Image image;
    spng_ctx* context = spng_ctx_new(0);
    spng_ihdr header{};
    std::size_t size = 0;
    if (spng_set_png_buffer(context, png.data(), png.size()) != 0 || spng_get_ihdr(context, &header) != 0 ||
        spng_decoded_image_size(context, SPNG_FMT_RGBA8, &size) != 0) {
        ADD_FAILURE() << "libspng cannot read the PNG header";
    } else {
        image = {static_cast<int>(header.width), static_cast<int>(header.height), std::vector<std::uint8_t>(size)};
        if (spng_decode_image(context, image.rgba.data(), size, SPNG_FMT_RGBA8, 0) != 0)
            ADD_FAILURE() << "libspng cannot decode the PNG data";
    }
    spng_ctx_free(context);
    return image;
}

// Draws `part` at `box` of `canvas`, replacing (blend false) or over it.
inline void Draw(Image& canvas, const Image& part, const PixelBox& box, bool over) {
    // `box` bounds the loop and `part` gives the row stride, so `part` must be at least as large
    // as `box`, and `box` must lie inside the canvas.
    for (int y = 0; y < box.height; ++y)
        for (int x = 0; x < box.width; ++x) {
            const std::uint8_t* from = &part.rgba[(static_cast<std::size_t>(y) * part.width + x) * 4];
            std::uint8_t* to = &canvas.rgba[(static_cast<std::size_t>(box.y + y) * canvas.width + box.x + x) * 4];
            if (!over || from[3] == 255) {
                std::memcpy(to, from, 4);
            } else if (from[3] > 0) {
                // Source-over for straight alpha: colours are weighted by a and b, then divided by
                // the joint alpha, which is above 0 here. Red 255 at alpha 128 over opaque black
                // gives a = 0.502, b = 0.498 and out = 1, so red becomes 128 and alpha 255.
                const double a = from[3] / 255.0, b = to[3] / 255.0 * (1 - a), out = a + b;
                for (int c = 0; c < 3; ++c)
                    to[c] = static_cast<std::uint8_t>((from[c] * a + to[c] * b) / out + 0.5);
                to[3] = static_cast<std::uint8_t>(out * 255 + 0.5);
            }
        }
}

// Makes the rectangle transparent black, row by row because its rows are not adjacent in the
// canvas. A box without rows changes nothing.
inline void Clear(Image& canvas, const PixelBox& box) {
    for (int y = 0; y < box.height; ++y)
        std::memset(&canvas.rgba[(static_cast<std::size_t>(box.y + y) * canvas.width + box.x) * 4], 0,
                    static_cast<std::size_t>(box.width) * 4);
}

}  // namespace AnimationDecoding

inline DecodedAnimation DecodeWebPAnimation(std::span<const std::uint8_t> file) {
    DecodedAnimation animation;
    // Points at the caller's bytes, which must stay alive until the decoder is deleted.
    WebPData data{file.data(), file.size()};
    WebPAnimDecoderOptions options;
    WebPAnimDecoderOptionsInit(&options);
    options.color_mode = MODE_RGBA;  // straight alpha
    options.use_threads = 0;
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    if (!decoder) {
        ADD_FAILURE() << "libwebp cannot read the animation";
        return animation;
    }
    WebPAnimInfo info{};
    WebPAnimDecoderGetInfo(decoder, &info);
    animation.width = static_cast<int>(info.canvas_width);
    animation.height = static_cast<int>(info.canvas_height);
    animation.loopCount = static_cast<int>(info.loop_count);
    // libwebp gives the time at which a frame ends, counted from the start, so a delay is the
    // difference of two ends: 40 and 100 give delays of 40 and 60.
    int previousEnd = 0;
    while (WebPAnimDecoderHasMoreFrames(decoder)) {
        std::uint8_t* pixels = nullptr;
        int end = 0;
        if (!WebPAnimDecoderGetNext(decoder, &pixels, &end)) {
            ADD_FAILURE() << "libwebp cannot decode frame " << animation.frames.size();
            break;
        }
        const std::size_t size = static_cast<std::size_t>(animation.width) * animation.height * 4;
        // The pixels belong to the decoder, which reuses them for the next frame, so they are
        // copied here.
        animation.frames.push_back({animation.width, animation.height, std::vector<std::uint8_t>(pixels, pixels + size)});
        animation.delaysMs.push_back(end - previousEnd);
        previousEnd = end;
    }
    WebPAnimDecoderDelete(decoder);
    return animation;
}

inline DecodedAnimation DecodeGifAnimation(std::span<const std::uint8_t> file) {
    using namespace AnimationDecoding;
    // The reading position, which the callback finds through UserData; it has to outlive the
    // giflib handle.
    struct Source {
        std::span<const std::uint8_t> bytes;
        std::size_t at = 0;
    } source{file};
    const auto read = [](GifFileType* gif, GifByteType* out, int size) {
        auto* from = static_cast<Source*>(gif->UserData);
        // At the end of the bytes this is short or 0, which giflib takes for a read error.
        const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(size), from->bytes.size() - from->at);
        std::memcpy(out, from->bytes.data() + from->at, count);
        from->at += count;
        return static_cast<int>(count);
    };
    DecodedAnimation animation;
    int error = 0;
    GifFileType* gif = DGifOpen(&source, read, &error);
    if (!gif || DGifSlurp(gif) != GIF_OK) {
        ADD_FAILURE() << "giflib cannot read the file: " << GifErrorString(gif ? gif->Error : error);
        if (gif) DGifCloseFile(gif, &error);
        return animation;
    }
    animation.width = gif->SWidth;
    animation.height = gif->SHeight;
    Image canvas{gif->SWidth, gif->SHeight, std::vector<std::uint8_t>(static_cast<std::size_t>(gif->SWidth) * gif->SHeight * 4)};
    PixelBox clearAfter;  // the previous frame's rectangle when it asked to be cleared
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& saved = gif->SavedImages[i];
        // The loop count sits in the sub-block after the application name, hence the look at e +
        // 1. It is a 16-bit little-endian number behind one leading byte: 1, 5, 0 gives 5, and 1,
        // 0, 1 gives 256.
        for (int e = 0; e + 1 < saved.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = saved.ExtensionBlocks[e];
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && saved.ExtensionBlocks[e + 1].ByteCount == 3)
                animation.loopCount = saved.ExtensionBlocks[e + 1].Bytes[1] | saved.ExtensionBlocks[e + 1].Bytes[2] << 8;
        }
        // These defaults stand for a frame without a graphics control block: no delay, no
        // disposal, and a transparent index that no raster byte can equal.
        GraphicsControlBlock control{};
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(gif, i, &control);
        // The previous frame's clearing waits until here, so that its stored copy still shows what
        // it drew.
        Clear(canvas, clearAfter);
        const GifImageDesc& desc = saved.ImageDesc;
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (!map) {
            ADD_FAILURE() << "frame " << i << " has no palette";
            break;
        }
        for (int y = 0; y < desc.Height; ++y)
            for (int x = 0; x < desc.Width; ++x) {
                const int index = saved.RasterBits[static_cast<std::size_t>(y) * desc.Width + x];
                if (index == control.TransparentColor) continue;
                std::uint8_t* to = &canvas.rgba[(static_cast<std::size_t>(desc.Top + y) * canvas.width + desc.Left + x) * 4];
                const GifColorType colour = map->Colors[index];
                to[0] = colour.Red, to[1] = colour.Green, to[2] = colour.Blue, to[3] = 255;
            }
        animation.frames.push_back(canvas);
        // GIF counts delays in hundredths of a second: 4 gives 40 ms.
        animation.delaysMs.push_back(control.DelayTime * 10);
        clearAfter = control.DisposalMode == DISPOSE_BACKGROUND ? PixelBox{desc.Left, desc.Top, desc.Width, desc.Height}
                                                                : PixelBox{};
    }
    DGifCloseFile(gif, &error);
    return animation;
}

inline DecodedAnimation DecodeApng(std::span<const std::uint8_t> file) {
    using namespace AnimationDecoding;
    DecodedAnimation animation;
    // The whole file through libspng first: it checks every chunk's CRC and
    // gives the default picture, which is the first frame.
    const Image defaultPicture = DecodeWithSpng(file);
    if (file.size() < 8) return animation;
    std::vector<std::uint8_t> header;
    std::uint32_t expectedFrames = 0, nextSequence = 0;
    struct Control {
        PixelBox box;
        int delayMs = 0;
        int dispose = 0;
        int blend = 0;
    };
    // An fcTL chunk adds one entry here and one to `data`, so index i is the same frame in both.
    std::vector<Control> controls;
    std::vector<std::vector<std::uint8_t>> data;  // each frame's zlib stream
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::uint32_t length = BigEndian32(&file[at]);
        const std::string type(reinterpret_cast<const char*>(&file[at + 4]), 4);
        if (at + 12 + length > file.size()) {
            ADD_FAILURE() << "chunk " << type << " runs past the end of the file";
            break;
        }
        const std::uint8_t* body = &file[at + 8];
        if (type == "IHDR") {
            header.assign(body, body + length);
            animation.width = static_cast<int>(BigEndian32(body));
            animation.height = static_cast<int>(BigEndian32(body + 4));
        } else if (type == "acTL") {
            expectedFrames = BigEndian32(body);
            animation.loopCount = static_cast<int>(BigEndian32(body + 4));
        } else if (type == "fcTL" || type == "fdAT") {
            // fcTL and fdAT chunks share one sequence, counted from 0 in file order.
            EXPECT_EQ(BigEndian32(body), nextSequence++) << "sequence number of a " << type << " chunk";
            if (type == "fcTL") {
                // APNG reads a denominator of 0 as 100. A delay of 1/25 gives 1 * 1000 / 25 = 40
                // ms; 1/30 is cut to 33.
                const int denominator = (body[22] << 8 | body[23]) == 0 ? 100 : (body[22] << 8 | body[23]);
                controls.push_back({{static_cast<int>(BigEndian32(body + 12)), static_cast<int>(BigEndian32(body + 16)),
                                     static_cast<int>(BigEndian32(body + 4)), static_cast<int>(BigEndian32(body + 8))},
                                    (body[20] << 8 | body[21]) * 1000 / denominator, body[24], body[25]});
                data.emplace_back();
            } else if (!data.empty()) {
                // The first 4 bytes are the sequence number; the rest continues the frame's zlib
                // stream, which may span several chunks.
                data.back().insert(data.back().end(), body + 4, body + length);
            }
        } else if (type == "IDAT" && !data.empty()) {
            // An IDAT that comes before the first fcTL is left out of the frames.
            data.back().insert(data.back().end(), body, body + length);
        }
        at += 12 + length;
    }
    EXPECT_EQ(controls.size(), expectedFrames) << "acTL counts another number of frames";
    Image canvas{animation.width, animation.height,
                 std::vector<std::uint8_t>(static_cast<std::size_t>(animation.width) * animation.height * 4)};
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const Control& control = controls[i];
        // A stand-alone PNG of the frame's rectangle, for libspng.
        std::vector<std::uint8_t> png(file.begin(), file.begin() + 8);
        // Only width and height, the first 8 bytes of IHDR, change; the frame data was packed with
        // the file's own bit depth, colour type and interlacing.
        std::vector<std::uint8_t> frameHeader = header;
        std::vector<std::uint8_t> size;
        PutBigEndian32(size, static_cast<std::uint32_t>(control.box.width));
        PutBigEndian32(size, static_cast<std::uint32_t>(control.box.height));
        std::copy(size.begin(), size.end(), frameHeader.begin());
        PutChunk(png, "IHDR", frameHeader);
        PutChunk(png, "IDAT", data[i]);
        PutChunk(png, "IEND", {});
        const Image part = DecodeWithSpng(png);
        if (part.rgba.empty()) break;
        // Kept for dispose 2, which puts back the canvas as it was before this frame. Disposal
        // follows the copy into `frames`, so the stored frame shows what was drawn.
        const Image before = canvas;
        Draw(canvas, part, control.box, control.blend == 1);
        animation.frames.push_back(canvas);
        animation.delaysMs.push_back(control.delayMs);
        animation.regions.push_back(control.box);
        if (control.dispose == 1) Clear(canvas, control.box);
        if (control.dispose == 2) canvas = before;
    }
    // Holds the composed first frame against libspng's plain reading of the file. A PNG without
    // fcTL chunks has no frames and skips this.
    if (!animation.frames.empty())
        EXPECT_TRUE(animation.frames.front().rgba == defaultPicture.rgba) << "the default picture is not frame 1";
    return animation;
}

// What the screen shows in each `frameMs` slot of the animation: a frame
// shown for k slots appears k times (WebP stores a frame equal to the one
// before as a longer showing of that one). Fails the test when a delay is no
// whole number of slots.
inline std::vector<Image> ShownEvery(const DecodedAnimation& animation, int frameMs) {
    std::vector<Image> slots;
    for (std::size_t i = 0; i < animation.frames.size(); ++i) {
        // With 40 ms slots, delays of 40 and 120 give one copy and three. A delay of 50 fails the
        // test but still gives one copy, and 0 gives none. `frameMs` must not be 0.
        EXPECT_EQ(animation.delaysMs[i] % frameMs, 0) << "frame " << i << " shows for " << animation.delaysMs[i] << " ms";
        for (int k = 0; k < animation.delaysMs[i] / frameMs; ++k) slots.push_back(animation.frames[i]);
    }
    return slots;
}

}  // namespace Lumek::Testing
