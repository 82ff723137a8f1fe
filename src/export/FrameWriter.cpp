#include "export/FrameWriter.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "engine/platform/Cores.h"
#include "engine/platform/Files.h"

namespace LumekAvatar {

namespace {

// A few spare buffers cover the frames in flight of a steady run; more would
// only hold memory.
constexpr std::size_t MaxSpareBuffers = 4;

unsigned WorkerCount(unsigned asked) {
    if (asked > 0) return asked;
    return Lumek::UsableCores();
}

}  // namespace

FrameWriter::FrameWriter(Options options)
    : _maxWorkers(WorkerCount(options.workers)),
      _maxQueuedBytes(options.maxQueuedBytes),
      _compressionLevel(options.compressionLevel) {
    // No thread starts here; Enqueue adds them as jobs arrive.
    _threads.reserve(_maxWorkers);
}

// Jobs still queued are dropped, while those being written are finished before the join returns.
FrameWriter::~FrameWriter() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
        _queue.clear();
    }
    _workAvailable.notify_all();
    for (auto& thread : _threads) thread.join();
}

void FrameWriter::Write(const std::string& path, const Lumek::Image& picture) {
    const std::size_t bytes = picture.rgba.size();
    std::vector<std::uint8_t> buffer;
    {
        std::unique_lock lock(_mutex);
        Reserve(lock, bytes);
        buffer = TakeBuffer(bytes);
    }
    // The copy runs outside the lock: the workers go on meanwhile.
    if (bytes > 0) std::memcpy(buffer.data(), picture.rgba.data(), bytes);
    Enqueue(path, Lumek::Image{picture.width, picture.height, std::move(buffer)});
}

void FrameWriter::Write(const std::string& path, Lumek::Image&& picture) {
    {
        std::unique_lock lock(_mutex);
        Reserve(lock, picture.rgba.size());
    }
    Enqueue(path, std::move(picture));
}

void FrameWriter::Reserve(std::unique_lock<std::mutex>& lock, std::size_t bytes) {
    // A frame larger than the whole budget is let in once nothing else is held; otherwise it would
    // wait forever. With a budget of 100 bytes, a frame of 150 enters at a count of 0.
    _progress.wait(lock, [&] { return _failure || _queuedBytes == 0 || _queuedBytes + bytes <= _maxQueuedBytes; });
    ThrowPendingFailure();
    _queuedBytes += bytes;
}

// The caller must have reserved the picture's bytes, which are given back here or by the worker.
void FrameWriter::Enqueue(const std::string& path, Lumek::Image&& picture) {
    {
        std::lock_guard lock(_mutex);
        if (_failure) {
            // A write failed while this frame was copied: it joins the dropped ones.
            _queuedBytes -= picture.rgba.size();
            ThrowPendingFailure();
        }
        _queue.push_back(Job{path, std::move(picture)});
        if (_idleWorkers == 0 && _threads.size() < _maxWorkers) {
            // Every worker is busy (or none exists yet): one more takes this job.
            ++_idleWorkers;
            _threads.emplace_back([this] { Work(); });
        }
    }
    _workAvailable.notify_one();
}

void FrameWriter::WaitAll() {
    std::unique_lock lock(_mutex);
    _progress.wait(lock, [&] { return _queue.empty() && _running == 0; });
    _spareBuffers.clear();
    ThrowPendingFailure();
}

std::vector<std::uint8_t> FrameWriter::TakeSpareBuffer() {
    std::lock_guard lock(_mutex);
    // Its size stays: a frame of that size overwrites it without clearing it first.
    return PopSpareBuffer();
}

void FrameWriter::ThrowPendingFailure() {
    if (!_failure) return;
    // Clearing the failure as it is thrown reports it once and leaves the writer usable for the
    // next run.
    std::rethrow_exception(std::exchange(_failure, nullptr));
}

std::vector<std::uint8_t> FrameWriter::TakeBuffer(std::size_t size) {
    std::vector<std::uint8_t> buffer = PopSpareBuffer();
    buffer.resize(size);
    return buffer;
}

std::vector<std::uint8_t> FrameWriter::PopSpareBuffer() {
    std::vector<std::uint8_t> buffer;
    if (!_spareBuffers.empty()) {
        buffer = std::move(_spareBuffers.back());
        _spareBuffers.pop_back();
    }
    return buffer;
}

// Keeps writes to one path in queue order: with a, a, b queued while a is being written, b is
// returned. The lock must be held, as the views point into the queue.
std::deque<FrameWriter::Job>::iterator FrameWriter::NextRunnable() {
    std::unordered_set<std::string_view> waitingPaths;
    for (auto job = _queue.begin(); job != _queue.end(); ++job) {
        if (!_pathsBeingWritten.contains(job->path) && !waitingPaths.contains(job->path)) return job;
        waitingPaths.insert(job->path);
    }
    return _queue.end();
}

void FrameWriter::Work() {
    Lumek::PngEncoder encoder(_compressionLevel);
    std::unique_lock lock(_mutex);
    for (;;) {
        auto next = _queue.end();
        _workAvailable.wait(lock, [&] { return _stopping || (next = NextRunnable()) != _queue.end(); });
        --_idleWorkers;
        if (_stopping) return;
        Job job = std::move(*next);
        _queue.erase(next);
        _pathsBeingWritten.insert(job.path);
        ++_running;
        lock.unlock();

        std::exception_ptr failure;
        try {
            const std::vector<std::uint8_t> png = encoder.Encode(job.picture);
            Lumek::Files::WriteAllBytesAtomic(job.path, png);
        } catch (...) {
            // An exception leaving a thread function would end the process, so it is carried over
            // to the caller.
            failure = std::current_exception();
        }

        lock.lock();
        --_running;
        _pathsBeingWritten.erase(job.path);
        // The size has to be read before the next line moves the buffer away.
        _queuedBytes -= job.picture.rgba.size();
        if (_spareBuffers.size() < MaxSpareBuffers) _spareBuffers.push_back(std::move(job.picture.rgba));
        if (failure) Fail(failure);
        ++_idleWorkers;
        // A finished path may free a later job of the same path for another worker.
        _workAvailable.notify_all();
        _progress.notify_all();
    }
}

// Only the first failure is kept. Jobs already running return their own bytes when they finish.
void FrameWriter::Fail(std::exception_ptr failure) {
    if (!_failure) _failure = failure;
    // The run that queued these is failing; its remaining frames are not written.
    for (const Job& job : _queue) _queuedBytes -= job.picture.rgba.size();
    _queue.clear();
}

}  // namespace LumekAvatar
