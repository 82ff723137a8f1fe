#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_set>

namespace Lumek {

namespace Gl {
class GlContext;
class GlDevice;
class GlShaderLibrary;
}  // namespace Gl

class GpuSlotBase;

// A player's GL side: its context, the device that clears and draws, the
// compiled shaders, and the GPU objects made on it. Several players may live
// in one process, each with its own device; MakeCurrent switches the calling
// thread to this one.
class RenderDevice {
public:
    // Creates a headless GL ES 3 context and leaves it current. Throws
    // Gl::GlError (Gl::GlNoDisplayError without any EGL display).
    RenderDevice();
    // A device on `context`, which must be current (as GlContext's Create
    // functions leave it).
    explicit RenderDevice(std::shared_ptr<Gl::GlContext> context);
    // Deletes every GPU object still made on this device, then the context.
    ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    void MakeCurrent();
    // For releasing GPU objects: makes this context current, or, when it can
    // no longer be (the context or its display was lost), no context at all, so that the
    // releases touch no other context. Never throws.
    void MakeCurrentForRelease() noexcept;
    Gl::GlContext& Context() { return *_context; }
    Gl::GlDevice& Device() { return *_device; }
    const Gl::GlShaderLibrary& Shaders() const { return *_shaders; }
    // Unique among every device the process makes, so that what was made for
    // a device that is gone is told apart from a new one at the same address.
    std::uint64_t Id() const { return _id; }
    // Textures, render targets and meshes that hold a GL object here.
    std::size_t GpuObjectCount() const { return _slots.size(); }

private:
    friend class GpuSlotBase;

    const std::uint64_t _id;
    std::shared_ptr<Gl::GlContext> _context;
    std::unique_ptr<Gl::GlDevice> _device;
    std::unique_ptr<Gl::GlShaderLibrary> _shaders;
    std::unordered_set<GpuSlotBase*> _slots;
};

}  // namespace Lumek
