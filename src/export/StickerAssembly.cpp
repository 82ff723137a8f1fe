/*
 * Turns an entry's frames into stickers on one worker thread fed by a byte-bounded queue. Add
 * fills the queue; Work drains it, either encoding each frame at once or keeping it cropped until
 * Finish sets _ending. Work then settles the crop box, and Finish joins the thread before using
 * its results. The mutex covers the queue, the flags and the failure; the kept frames, crop box
 * and file bytes are handed over by the join instead.
 */
#include "export/StickerAssembly.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/image/ImageCompositing.h"
#include "engine/image/ImageResampler.h"
#include "engine/platform/Files.h"
#include "export/FrameWriter.h"

namespace LumekAvatar {

// The worker starts in the initializer list. _thread must stay the last member declared, so that
// everything Work touches is built by then.
StickerAssembly::StickerAssembly(StickerOptions options, std::string filePath,
                                 std::function<std::string(std::int32_t)> framePath, int durationMs)
    : _options(std::move(options)),
      _filePath(std::move(filePath)),
      _framePath(std::move(framePath)),
      _durationMs(durationMs),
      _thread([this] { Work(); }) {}

StickerAssembly::~StickerAssembly() {
    {
        // Set under the mutex, so the worker cannot test the flag and then sleep through the
        // notify.
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _changed.notify_all();
    if (_thread.joinable()) _thread.join();
}

void StickerAssembly::Add(std::int32_t frame, Lumek::Image picture) {
    // Taken now because the picture is moved away before the count is raised.
    const std::size_t bytes = picture.rgba.size();
    {
        std::unique_lock lock(_mutex);
        // With 16 MiB frames two may wait and a third blocks until the worker takes one. The test
        // for zero admits a frame larger than the whole limit, which would otherwise wait forever.
        _changed.wait(lock, [&] { return _failure || _waitingBytes == 0 || _waitingBytes + bytes <= MaxWaitingBytes; });
        if (_failure) std::rethrow_exception(_failure);
        _waiting.push_back(Frame{frame, std::move(picture), {}});
        _waitingBytes += bytes;
    }
    _changed.notify_all();
}

void StickerAssembly::Finish(FrameWriter& writer) {
    {
        std::unique_lock lock(_mutex);
        _ending = true;
    }
    _changed.notify_all();
    // From here on this thread alone uses the worker's members, so _failure is read without the
    // lock.
    if (_thread.joinable()) _thread.join();
    if (_failure) std::rethrow_exception(_failure);
    if (_options.animation) {
        if (!_file.empty()) Lumek::Files::WriteAllBytesAtomic(_filePath, _file);
        return;
    }
    // PNG frames are finished one at a time as the writer takes them, so
    // only the kept (cut) frames and the writer's budget are ever in memory.
    for (Frame& frame : _kept) {
        Lumek::Image picture = Finished(frame);
        // Released before Write, which can block for room in the writer's budget.
        frame.picture = {};
        writer.Write(_framePath(frame.index), picture);
    }
    _kept.clear();
}

void StickerAssembly::Work() {
    try {
        for (;;) {
            Frame frame;
            {
                std::unique_lock lock(_mutex);
                _changed.wait(lock, [&] { return _stopping || _ending || !_waiting.empty(); });
                // Tested before the queue, so stopping drops waiting frames while ending still
                // drains them.
                if (_stopping) return;
                if (_waiting.empty()) break;  // ending, and every frame is taken
                frame = std::move(_waiting.front());
                _waiting.pop_front();
                _waitingBytes -= frame.picture.rgba.size();
            }
            _changed.notify_all();
            if (!_options.WaitsForAllFrames()) {
                if (_options.background) Lumek::CompositeOver(frame.picture, *_options.background);
                Encode(frame.picture);
                continue;
            }
            // Kept cut to what it covers: most of a render is transparent.
            _renderWidth = frame.picture.width;
            _renderHeight = frame.picture.height;
            frame.box = Lumek::NonTransparentBounds(frame.picture);
            // A fully transparent frame stays in the list with an empty picture, so its index
            // still yields an output frame.
            frame.picture = frame.box.Empty() ? Lumek::Image{} : Lumek::Crop(frame.picture, frame.box);
            _covered = _covered.Union(frame.box);
            _kept.push_back(std::move(frame));
        }
        if (_options.WaitsForAllFrames()) {
            // Frames that cover nothing keep the whole render.
            _cropBox = _covered.Empty() ? Lumek::PixelBox{0, 0, _renderWidth, _renderHeight}
                                        : _covered.Grown(StickerOptions::CropMargin, _renderWidth, _renderHeight);
            if (_options.animation) EncodeKept();
        }
        if (_encoder) _file = _encoder->Finish();
    } catch (...) {
        // An exception must not leave the thread. Storing it and emptying the queue wakes a
        // blocked Add, which rethrows it; _failure is never cleared, so Finish reports it too.
        std::lock_guard lock(_mutex);
        _failure = std::current_exception();
        _waiting.clear();
        _waitingBytes = 0;
    }
    _changed.notify_all();
}

void StickerAssembly::EncodeKept() {
    for (Frame& frame : _kept) {
        Lumek::Image picture = Finished(frame);
        frame.picture = {};
        Encode(picture);
    }
    _kept.clear();
}

// The background goes on last, so it also fills the canvas margin and the transparent parts of the
// crop.
Lumek::Image StickerAssembly::Finished(const Frame& frame) const {
    Lumek::Image picture = Reshape(frame);
    if (_options.background) Lumek::CompositeOver(picture, *_options.background);
    return picture;
}

Lumek::Image StickerAssembly::Reshape(const Frame& frame) const {
    Lumek::Image cropped = Lumek::Placed(frame.picture, _cropBox.width, _cropBox.height, frame.box.x - _cropBox.x,
                                         frame.box.y - _cropBox.y);
    if (!_options.canvas) return cropped;
    // The largest size of the cropped avatar's shape that fits inside the margin, centred.
    const StickerOptions::Canvas& canvas = *_options.canvas;
    // A 200x400 crop box on a 512x512 canvas with margin 16 has 480x480 inside: the scale is
    // min(2.4, 1.2) = 1.2, giving 240x480 placed at (136, 16).
    const double innerWidth = canvas.width - 2 * canvas.margin, innerHeight = canvas.height - 2 * canvas.margin;
    const double scale = std::min(innerWidth / _cropBox.width, innerHeight / _cropBox.height);
    // Very thin boxes can round to 0, so at least one pixel is kept.
    const int width = std::clamp(static_cast<int>(std::lround(_cropBox.width * scale)), 1, static_cast<int>(innerWidth));
    const int height =
        std::clamp(static_cast<int>(std::lround(_cropBox.height * scale)), 1, static_cast<int>(innerHeight));
    const Lumek::Image scaled =
        width == _cropBox.width && height == _cropBox.height ? cropped : Lumek::Resample(cropped, width, height);
    return Lumek::Placed(scaled, canvas.width, canvas.height, (canvas.width - width) / 2, (canvas.height - height) / 2);
}

void StickerAssembly::Encode(const Lumek::Image& picture) {
    // Made at the first picture, whose size fixes the animation's; Reshape gives all kept frames
    // one size.
    if (!_encoder) _encoder = Lumek::AnimatedImageEncoder::Create(picture.width, picture.height, *_options.animation);
    _encoder->Add(picture, _durationMs);
}

}  // namespace LumekAvatar
