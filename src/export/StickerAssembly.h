#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/image/AnimatedImageEncoder.h"
#include "engine/image/Image.h"
#include "engine/image/PixelBox.h"
#include "export/StickerOptions.h"

namespace LumekAvatar {

class FrameWriter;

// The stage between an entry's finished frames (straight alpha, in display
// order) and its output: crop, canvas and background, then one animated file
// or, for PNG with a crop or canvas, the numbered frame files (finished on
// the main thread at Finish and handed to the frame writer one by one). The work runs on
// a thread of its own while the main thread renders: an animation is encoded
// frame by frame as the frames come; with a crop or canvas the frames are
// kept (each cut to what it covers) until the entry's last one has come, since
// the crop box is the one all of them cover.
//
// Frames come from one thread at a time, in display order (the main thread
// here); Finish and the destructor run on the thread that owns the scene.
class StickerAssembly {
public:
    // Frames waiting for the worker; Add waits for room beyond this, so the
    // renderer cannot outrun memory (one frame is always taken).
    static constexpr std::size_t MaxWaitingBytes = 32u << 20;

    // `filePath`: the animation's file; `framePath(frame)`: the file of PNG
    // frame index `frame`. Each frame is shown for `durationMs`.
    StickerAssembly(StickerOptions options, std::string filePath, std::function<std::string(std::int32_t)> framePath,
                    int durationMs);
    // Stops the worker; what was not finished is dropped.
    ~StickerAssembly();
    StickerAssembly(const StickerAssembly&) = delete;
    StickerAssembly& operator=(const StickerAssembly&) = delete;

    // Hands over frame index `frame`, the next one the entry shows. Throws
    // the failure of the work on earlier frames, if any.
    void Add(std::int32_t frame, Lumek::Image picture);
    // Waits for the work on every frame added, then writes the animation
    // file, or queues the PNG frames on `writer`. An entry without frames
    // writes nothing. Throws what failed.
    void Finish(FrameWriter& writer);

    // The crop box the finished frames were cut to (empty before Finish or without a crop).
    const Lumek::PixelBox& CropBox() const { return _cropBox; }

private:
    struct Frame {
        std::int32_t index = 0;
        Lumek::Image picture;
        Lumek::PixelBox box;  // where a kept frame's picture lies in the render
    };

    void Work();
    // A kept frame in the crop box, placed on the canvas if there is one.
    Lumek::Image Reshape(const Frame& frame) const;
    // Reshaped, then on the background.
    Lumek::Image Finished(const Frame& frame) const;
    void Encode(const Lumek::Image& picture);
    void EncodeKept();

    const StickerOptions _options;
    const std::string _filePath;
    const std::function<std::string(std::int32_t)> _framePath;
    const int _durationMs;

    // Shared with the worker, under the mutex.
    std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<Frame> _waiting;
    std::size_t _waitingBytes = 0;
    bool _ending = false;     // no more frames come
    bool _stopping = false;   // drop everything
    bool _done = false;       // the worker has finished
    std::exception_ptr _failure;

    // The worker's own.
    std::unique_ptr<Lumek::AnimatedImageEncoder> _encoder;
    std::vector<Frame> _kept;
    Lumek::PixelBox _covered;  // union of what the kept frames cover
    int _renderWidth = 0;
    int _renderHeight = 0;
    std::vector<std::uint8_t> _file;
    Lumek::PixelBox _cropBox;

    std::thread _thread;
};

}  // namespace LumekAvatar
