#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/image/Image.h"
#include "engine/image/PngEncoder.h"

namespace LumekAvatar {

// Writes exported frames as PNG files on a pool of worker threads, so that the
// main thread only poses, renders and reads back. Each worker keeps its own
// encoder. The pool grows up to its size only while every worker is busy, so
// a renderer slower than one encoder keeps one worker (and one encoder's
// scratch memory). Files that share a path are written in the order they
// were queued; every file is written under a temporary name and renamed over
// its path, so no reader ever finds a half-written frame.
//
// One thread (the main thread) queues and waits; the workers do the rest.
class FrameWriter {
public:
    struct Options {
        // Worker threads; 0: one per core.
        unsigned workers = 0;
        // Pixel bytes that may wait or be encoded at once; a Write beyond it
        // waits for room, so a fast renderer cannot outrun memory. A single
        // frame larger than this is still taken when nothing else is queued.
        // Four 1024x1024 frames (sixteen of 512x512): with render threads a
        // 1024x1024 frame is drawn in about the time one worker encodes it,
        // so two frames held the three-scene export to two busy workers;
        // more than four gain nothing, and every frame in flight holds an
        // encoder's scratch too.
        std::size_t maxQueuedBytes = 16u << 20;
        int compressionLevel = Lumek::PngEncoder::DefaultCompressionLevel;
    };

    explicit FrameWriter(Options options);
    FrameWriter() : FrameWriter(Options{}) {}
    // Drops what is still queued, lets the workers finish the file they are
    // on, and joins them.
    ~FrameWriter();
    FrameWriter(const FrameWriter&) = delete;
    FrameWriter& operator=(const FrameWriter&) = delete;

    // The most worker threads the pool runs.
    unsigned Workers() const { return _maxWorkers; }
    // The worker threads started so far.
    unsigned StartedWorkers() const { return static_cast<unsigned>(_threads.size()); }

    // Queues a copy of `picture` to be written as the PNG file `path`. Throws
    // the failure of an earlier write that nobody has been told of yet; the
    // queue is emptied when a write fails.
    void Write(const std::string& path, const Lumek::Image& picture);
    // Queues `picture` itself, without a copy.
    void Write(const std::string& path, Lumek::Image&& picture);
    // Returns once every queued file is on disk, or throws the first write
    // failure since the last one reported. Frees the spare buffers: between
    // runs the writer holds no pixels.
    void WaitAll();
    // The buffer of a frame already written (empty when none is spare), for
    // the next frame to be made in instead of new memory. Any thread.
    std::vector<std::uint8_t> TakeSpareBuffer();

private:
    struct Job {
        std::string path;
        Lumek::Image picture;
    };

    void Work();
    // Waits until `bytes` more fit the queue (or a failure is pending, which
    // it throws), then counts them as queued.
    void Reserve(std::unique_lock<std::mutex>& lock, std::size_t bytes);
    // Queues the job of `picture`, whose bytes Reserve counted, and starts a
    // worker when every one is busy.
    void Enqueue(const std::string& path, Lumek::Image&& picture);
    // The earliest queued job whose path no worker is writing, with no earlier
    // job of the same path queued; end() when none.
    std::deque<Job>::iterator NextRunnable();
    void Fail(std::exception_ptr failure);
    std::vector<std::uint8_t> TakeBuffer(std::size_t size);
    // A spare buffer as it was (empty when none); the lock is held.
    std::vector<std::uint8_t> PopSpareBuffer();
    void ThrowPendingFailure();

    const unsigned _maxWorkers;
    const std::size_t _maxQueuedBytes;
    const int _compressionLevel;

    std::mutex _mutex;
    std::condition_variable _workAvailable;  // workers wait on it
    std::condition_variable _progress;       // the writer's caller waits on it
    std::deque<Job> _queue;
    std::set<std::string> _pathsBeingWritten;
    std::vector<std::vector<std::uint8_t>> _spareBuffers;  // pixel buffers to reuse
    std::size_t _queuedBytes = 0;                           // waiting and being encoded
    std::size_t _running = 0;                               // jobs the workers hold
    std::size_t _idleWorkers = 0;                           // workers waiting for a job
    std::exception_ptr _failure;
    bool _stopping = false;

    std::vector<std::thread> _threads;
};

}  // namespace LumekAvatar
