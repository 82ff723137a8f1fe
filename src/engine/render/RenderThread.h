#pragma once
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/image/Image.h"

namespace Lumek {

namespace Gl {
class GlContext;
class GlDevice;
class GlPixelReader;
class GlRenderTarget;
class GlShaderLibrary;
}  // namespace Gl

class Camera;
class RenderDevice;
class RenderSystem;
class SceneObject;

// A thread that draws cameras on a GL context of its own, sharing the
// textures and meshes of a player's device, so that several parts of a scene
// can be posed and drawn at once. Tasks run on the thread in the order
// posted. While a task runs, the player's thread must not change what the
// task touches: the task's objects, and the GPU objects of what it draws,
// which the player's thread made (PrepareDraw) before posting.
class RenderThread {
public:
    // What a task draws with.
    class Drawing {
    public:
        // Draws `camera` (gathering the renderers under `root` only) into a
        // target of the camera's target size and samples, and starts reading
        // it back; the drawing of the next camera may go on before it ends.
        // Once the draws are issued, before the drawing is made readable,
        // calls and clears the callback set with WhenIssued: from then on
        // the camera and what is under `root` may change.
        void Render(Camera& camera, SceneObject& root);
        void WhenIssued(std::function<void()> issued) { _issued = std::move(issued); }
        // Reads started and not finished.
        std::size_t PendingReads() const;
        // Waits for the oldest read to end and gives its picture, in
        // `buffer`'s memory when it has room (its bytes are replaced).
        Image FinishRead(std::vector<std::uint8_t> buffer = {});

    private:
        friend class RenderThread;
        explicit Drawing(RenderThread& thread) : _thread(thread) {}
        RenderThread& _thread;
        std::function<void()> _issued;
    };
    using Task = std::function<void(Drawing&)>;

    // Starts the thread and makes its context. Throws the GL failure of a
    // context that cannot be made.
    explicit RenderThread(RenderDevice& device);
    // Waits for the tasks posted and stops the thread.
    ~RenderThread();
    RenderThread(const RenderThread&) = delete;
    RenderThread& operator=(const RenderThread&) = delete;

    // The device the thread numbered `index` of a pool draws with: the
    // player's for even numbers, the device beside it (where there is one)
    // for odd ones, so a pool's drawing is spread over both.
    static RenderDevice& DeviceFor(RenderSystem& system, std::size_t index);
    // The device whose objects the thread's context shares.
    RenderDevice& Device() const { return _device; }
    // Makes the GPU objects of what `camera` draws under `root` on the
    // devices of `threads`, from the player's thread, before a task of any of
    // them draws it (and logs a sample count a device cannot give, as the
    // player's own draw would).
    static void PrepareDraw(std::span<const std::unique_ptr<RenderThread>> threads, Camera& camera,
                            SceneObject& root);
    // Lets every context sharing the threads' devices see the objects made
    // so far on them; leaves `player`'s device current.
    static void PublishUploads(std::span<const std::unique_ptr<RenderThread>> threads, RenderDevice& player);

    void Post(Task task);
    // Returns once every task posted has run; throws the first failure a task
    // let out since the last Wait.
    void Wait();

private:
    // Targets by width, height and samples asked for.
    using TargetKey = std::tuple<int, int, int>;

    void Run();
    void RunTask(const Task& task);
    Gl::GlRenderTarget& Target(int width, int height, int samples);
    // Drops what a task made: vertex arrays over shared meshes, targets,
    // pending reads.
    void ForgetTask();

    RenderDevice& _device;
    std::shared_ptr<Gl::GlContext> _context;
    std::unique_ptr<Gl::GlDevice> _gl;
    std::unique_ptr<Gl::GlShaderLibrary> _shaders;
    std::unique_ptr<Gl::GlPixelReader> _reader;
    std::map<TargetKey, std::unique_ptr<Gl::GlRenderTarget>> _targets;

    std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<Task> _tasks;
    bool _busy = false;
    bool _stopping = false;
    bool _started = false;
    std::exception_ptr _failure;
    std::thread _thread;
};

}  // namespace Lumek
