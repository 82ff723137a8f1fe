/*
 * Moves pictures out of render targets through pixel buffers that circulate between two lists.
 * Start takes a buffer from the spares or makes one, has GL fill it and queues it; FinishOldest
 * takes the front of the queue, unpacks it and returns the buffer to the spares. Each entry
 * carries the size and fill it was read with, so the target may be drawn again in the meantime.
 */
#include "engine/render/gl/GlPixelReader.h"

#include <GLES3/gl3.h>

#include "engine/render/gl/GlCheck.h"
#include "engine/render/gl/GlError.h"
#include "engine/render/gl/GlRenderTarget.h"

namespace Lumek::Gl {

GlPixelReader::~GlPixelReader() {
    for (Read& read : _pending) {
        glDeleteSync(static_cast<GLsync>(read.fence));
        glDeleteBuffers(1, &read.buffer);
    }
    for (Read& read : _spare) glDeleteBuffers(1, &read.buffer);
}

void GlPixelReader::Start(GlRenderTarget& target) {
    Read read;
    // A reused entry keeps its buffer and capacity; its size, fill and fence are all overwritten
    // below.
    if (!_spare.empty()) {
        read = _spare.back();
        _spare.pop_back();
    } else {
        glGenBuffers(1, &read.buffer);
    }
    read.width = target.Width();
    read.height = target.Height();
    target.BindForReading();
    // Taken before target.Bind() below, which drops the target's fill.
    read.outside = target.Unwritten();
    const PixelRect rect = ReadArea(read.outside, read.width, read.height);
    const std::size_t bytes = RgbaBytes(rect);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, read.buffer);
    // Storage only grows: a 10x10 read (400 bytes) into a buffer of 1600 keeps the 1600.
    if (bytes > read.capacity) {
        glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_READ);
        read.capacity = bytes;
    }
    // With a pack buffer bound, the null pointer is offset 0 into it, not client memory.
    if (bytes > 0) glReadPixels(rect.x, rect.y, rect.width, rect.height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Left bound, it would make a later glReadPixels into client memory take its pointer for an
    // offset.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    read.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // Without a flush the fence might never be reached by a waiting client.
    glFlush();
    target.Bind();
    _pending.push_back(read);
    ThrowOnGlError("Reading a render target into a pixel buffer");
}

void GlPixelReader::FinishOldest(std::vector<std::uint8_t>& rgba, int& width, int& height) {
    if (_pending.empty()) throw GlError("No pixel read is pending");
    Read read = _pending.front();
    _pending.pop_front();
    GLsync fence = static_cast<GLsync>(read.fence);
    glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
    glDeleteSync(fence);
    read.fence = nullptr;
    rgba.resize(static_cast<std::size_t>(read.width) * static_cast<std::size_t>(read.height) * 4);
    // The same inputs as in Start, so this is the byte count that was read.
    const std::size_t bytes = RgbaBytes(ReadArea(read.outside, read.width, read.height));
    if (bytes == 0) {
        // Nothing was drawn: the whole picture is the fill.
        CopyReadBack(nullptr, read.outside, rgba.data(), read.width, read.height);
    } else {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, read.buffer);
        const void* mapped =
            glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(bytes), GL_MAP_READ_BIT);
        if (mapped == nullptr) {
            glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
            // The buffer stays owned here after a failure, but this read is gone from the queue.
            _spare.push_back(read);
            throw GlError("Cannot map a pixel buffer for reading");
        }
        CopyReadBack(static_cast<const std::uint8_t*>(mapped), read.outside, rgba.data(), read.width, read.height);
        glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    }
    width = read.width;
    height = read.height;
    _spare.push_back(read);
}

}  // namespace Lumek::Gl
