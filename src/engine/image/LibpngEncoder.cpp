#include "engine/image/LibpngEncoder.h"

#include "engine/image/ImageError.h"
#include "engine/image/ImageLimits.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <new>
#include <string>

namespace Lumek {

namespace {

// What the libpng callbacks share with the encoder. libpng reports errors by
// longjmp, so the callbacks only record what happened and the C++ side throws
// once control is back out of libpng.
struct WriteState {
    std::vector<std::uint8_t>* out = nullptr;
    bool outOfMemory = false;
    char message[256] = {};
};

void OnError(png_structp png, png_const_charp message)
{
    auto* state = static_cast<WriteState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void OnWrite(png_structp png, png_bytep data, png_size_t size)
{
    auto* state = static_cast<WriteState*>(png_get_io_ptr(png));
    try {
        state->out->insert(state->out->end(), data, data + size);
    } catch (const std::bad_alloc&) {
        state->outOfMemory = true;
    }
    if (state->outOfMemory)
        png_error(png, "out of memory");
}

void OnFlush(png_structp) {}

// Runs the whole write under libpng's error handler. Every object with a
// destructor lives in the caller, so the longjmp on error skips none.
bool WriteImage(png_structp png, png_infop info, WriteState& state, const Image& image, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, &state, OnWrite, OnFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

} // namespace

std::vector<std::uint8_t> EncodePngWithLibpng(const Image& image)
{
    CheckEncodable("PNG", image);
    std::vector<std::uint8_t> out;
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    const std::size_t rowSize = static_cast<std::size_t>(image.width) * 4;
    for (std::size_t y = 0; y < rows.size(); ++y)
        rows[y] = const_cast<png_bytep>(image.rgba.data() + y * rowSize);

    WriteState state;
    state.out = &out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, OnError, OnWarning);
    if (!png)
        throw ImageError("PNG: libpng cannot create a writer");
    png_infop info = png_create_info_struct(png);
    const bool haveInfo = info != nullptr;
    const bool written = haveInfo && WriteImage(png, info, state, image, rows.data());
    png_destroy_write_struct(&png, &info);
    if (!haveInfo)
        throw ImageError("PNG: libpng cannot create the image information");
    if (!written)
        throw ImageError(std::string("PNG: libpng failed: ") + state.message);
    return out;
}

} // namespace Lumek
