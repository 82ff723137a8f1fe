/*
 * Runs posted drawing tasks in order on a thread with its own GL context, which shares objects
 * with a RenderDevice. The player's thread calls PrepareDraw, then PublishUploads, then Post, and
 * collects failures with Wait. The queue and the state flags are guarded by one mutex and
 * signalled through one condition variable. The thread's GL objects are made, used and freed on
 * that thread, and what a task draws into lasts only until the task ends.
 */
#include "engine/render/RenderThread.h"

#include <algorithm>
#include <utility>

#include "engine/render/Camera.h"
#include "engine/render/CameraPass.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/GlDevice.h"
#include "engine/render/gl/GlPixelReader.h"
#include "engine/render/gl/GlRenderTarget.h"
#include "engine/render/gl/GlShaderLibrary.h"

namespace Lumek {

void RenderThread::Drawing::Render(Camera& camera, SceneObject& root) {
    CameraPass pass(_thread._device, camera, CameraPass::Uploads::UseMade);
    pass.Gather(root);
    const RenderTexture& target = camera.Target();
    // Cameras of equal size and samples share one target within a task, so each picture is
    // resolved and its read started before the next camera draws.
    Gl::GlRenderTarget& drawn = _thread.Target(target.width(), target.height(), target.antiAliasing());
    pass.Submit(*_thread._gl, *_thread._shaders, drawn, CameraPass::Readers::None);
    // The exchange empties the member before the call, so the callback runs once and may itself
    // set another for the next camera.
    if (_issued) std::exchange(_issued, nullptr)();
    pass.Resolve(drawn);
    _thread._reader->Start(drawn);
}

std::size_t RenderThread::Drawing::PendingReads() const { return _thread._reader->Pending(); }

Image RenderThread::Drawing::FinishRead(std::vector<std::uint8_t> buffer) {
    Image picture;
    picture.rgba = std::move(buffer);
    _thread._reader->FinishOldest(picture.rgba, picture.width, picture.height);
    return picture;
}

RenderThread::RenderThread(RenderDevice& device) : _device(device) {
    _thread = std::thread([this] { Run(); });
    std::unique_lock lock(_mutex);
    // The predicate also covers a thread that reported its start or failure before this wait
    // began.
    _changed.wait(lock, [&] { return _started || _failure; });
    if (_failure) {
        lock.unlock();
        // A constructor that throws gets no destructor call, and destroying a joinable std::thread
        // ends the process, so the join has to happen here.
        _thread.join();
        std::rethrow_exception(_failure);
    }
}

RenderThread::~RenderThread() {
    {
        std::lock_guard lock(_mutex);
        // Set under the mutex so Run cannot miss it between testing its predicate and going to
        // sleep. The join then lasts until the queue is empty.
        _stopping = true;
    }
    _changed.notify_all();
    _thread.join();
}


RenderDevice& RenderThread::DeviceFor(RenderSystem& system, std::size_t index) {
    // Even indices never ask for the second device, so a pool of one does not cause it to be made.
    RenderDevice* beside = index % 2 == 1 ? system.DeviceBeside() : nullptr;
    return beside ? *beside : system.Device();
}

namespace {

// The devices of `threads`, each once.
std::vector<RenderDevice*> DevicesOf(std::span<const std::unique_ptr<RenderThread>> threads) {
    std::vector<RenderDevice*> devices;
    for (const auto& thread : threads)
        if (std::find(devices.begin(), devices.end(), &thread->Device()) == devices.end())
            devices.push_back(&thread->Device());
    return devices;
}

}  // namespace

void RenderThread::PrepareDraw(std::span<const std::unique_ptr<RenderThread>> threads, Camera& camera,
                               SceneObject& root) {
    // Threads sharing a device need its objects made once: four threads over two devices take two
    // passes. Gathering makes the objects, and nothing is drawn.
    for (RenderDevice* device : DevicesOf(threads)) {
        CameraPass pass(*device, camera);
        pass.Gather(root);
        camera.Target().NoteSampleLimit(*device);
    }
}

void RenderThread::PublishUploads(std::span<const std::unique_ptr<RenderThread>> threads, RenderDevice& player) {
    for (RenderDevice* device : DevicesOf(threads)) {
        device->MakeCurrent();
        // GL guarantees that another context sees an object's new contents only after the commands
        // that wrote them have completed. Finish acts on the current context, hence the switch
        // before it.
        device->Context().Finish();
    }
    player.MakeCurrent();
}

void RenderThread::Post(Task task) {
    {
        std::lock_guard lock(_mutex);
        _tasks.push_back(std::move(task));
    }
    // Run and callers of Wait sleep on the same condition variable, so waking just one could wake
    // the wrong one.
    _changed.notify_all();
}

void RenderThread::Wait() {
    std::unique_lock lock(_mutex);
    // An empty queue is not enough, because Run removes a task before running it; _busy covers
    // that span.
    _changed.wait(lock, [&] { return _tasks.empty() && !_busy; });
    if (_failure) std::rethrow_exception(std::exchange(_failure, nullptr));
}

void RenderThread::Run() {
    try {
        _context = Gl::GlContext::Create(&_device.Context());
        _gl = std::make_unique<Gl::GlDevice>(_context, true);
        _shaders = std::make_unique<Gl::GlShaderLibrary>();
        _reader = std::make_unique<Gl::GlPixelReader>();
    } catch (...) {
        _shaders.reset();
        _gl.reset();
        _context.reset();
        std::lock_guard lock(_mutex);
        _failure = std::current_exception();
        _changed.notify_all();
        return;
    }
    std::unique_lock lock(_mutex);
    _started = true;
    _changed.notify_all();
    for (;;) {
        _changed.wait(lock, [&] { return _stopping || !_tasks.empty(); });
        if (_tasks.empty()) break;
        Task task = std::move(_tasks.front());
        _tasks.pop_front();
        _busy = true;
        // Unlocked while the task runs, so that others, and the task itself, can post more.
        lock.unlock();
        std::exception_ptr failure;
        try {
            RunTask(task);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        // The first failure is kept until Wait takes it; later tasks still run.
        if (failure && !_failure) _failure = failure;
        _busy = false;
        // The task is destroyed at the end of this pass with the mutex still held, so its captures
        // are gone before Wait returns, and their destructors must not call Post or Wait.
        _changed.notify_all();
    }
    lock.unlock();
    // Freed here and not in the destructor, which runs on another thread; the context goes last
    // because the others need it.
    _targets.clear();
    _reader.reset();
    _shaders.reset();
    _gl.reset();
    _context.reset();
}

void RenderThread::RunTask(const Task& task) {
    Drawing drawing(*this);
    try {
        task(drawing);
    } catch (...) {
        ForgetTask();
        throw;
    }
    ForgetTask();
}

Gl::GlRenderTarget& RenderThread::Target(int width, int height, int samples) {
    // A new key inserts a null entry, which stays null if making the target throws, so the next
    // call tries again.
    auto& target = _targets[TargetKey{width, height, samples}];
    if (!target) {
        target = std::make_unique<Gl::GlRenderTarget>(width, height, samples);
        target->Bind();
        _gl->Clear(glm::vec4(0.0f), true, true);
    }
    return *target;
}

// Vertex arrays are not shared between contexts, so this one drops its own before the player may
// change the meshes. A task must call FinishRead for its pictures before it returns.
void RenderThread::ForgetTask() {
    _gl->ForgetSharedMeshes();
    _targets.clear();
    // Reads a task left unfinished are dropped with their buffers.
    _reader = std::make_unique<Gl::GlPixelReader>();
}

}  // namespace Lumek
